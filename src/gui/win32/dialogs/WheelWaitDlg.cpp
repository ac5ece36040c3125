/*
 * Shows three wait texts with limited lengths and lets the caller's check judge them on OK; with
 * no check set, OK is accepted whatever was typed.
 */
#include "WheelWaitDlg.h"

namespace kal::win32 {

bool WheelWaitDlg::OnInit() {
    LimitText(IDC_W_STARTUP_WAIT, 7);
    LimitText(IDC_W_RESUME_WAIT, 7);
    LimitText(IDC_W_NORMAL_WAIT, 3);
    SetText(IDC_W_STARTUP_WAIT, m_initial.startup);
    SetText(IDC_W_RESUME_WAIT, m_initial.resume);
    SetText(IDC_W_NORMAL_WAIT, m_initial.normal);
    return true;
}

bool WheelWaitDlg::Accept() {
    const WaitFields typed{Text(IDC_W_STARTUP_WAIT), Text(IDC_W_RESUME_WAIT), Text(IDC_W_NORMAL_WAIT)};
    return !m_onOk || m_onOk(typed);
}

}  // namespace kal::win32
