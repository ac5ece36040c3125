// The list run of the LINK / LAUNCH button and the commands around it.
#include "FileBytes.h"
#include "KalvorethDlg.h"
#include "LinkRun.h"

namespace kal {

void CKalvorethDlg::RunLinkList() {
    if (!CheckTimeEdits()) {
        m_view.MessageBox(text::kEnterValidValue, MB_OK | MB_SETFOREGROUND);
        return;
    }
    m_bSwitchRunPending = 0;
    const std::string path = DataPath(linkfmt::kFileName);
    std::string data;
    if (!ReadFileBytes(path, data)) {
        m_view.MessageBox(linkfmt::kOpenFailed, MB_OK | MB_SETFOREGROUND);
        return;
    }
    m_listEncoding = linkfmt::DecideListEncoding(data);
    const LinkPlan plan = PlanLinkRun(data);
    if (plan.overLimit) {
        m_view.MessageBox(linkfmt::kTooManyLines, MB_OK | MB_SETFOREGROUND);
        return;
    }

    for (const LinkStep& step : plan.steps) {
        if (step.wait) WaitMilliseconds(step.wait * 1000);
        if (step.launch) {
            const int show = step.maximized ? SW_MAXIMIZE : SW_SHOW;
            do {
                m_nLastLaunchResult = LaunchEntry(step.text, show);
            } while (m_nLastLaunchResult == 2);
            if (m_nLastLaunchResult == 1) return;
            WaitMilliseconds(1000);
        }
        if (step.quit) {
            OnClose();
            m_view.PostQuit(0);
            return;
        }
    }

    WaitMilliseconds(m_nWaitNormalSec * 1000);
    m_platform.MouseWheel(plan.wheel * 120);
    WaitMilliseconds(1000);

    // The run rewrites what it read. Edits saved meanwhile win: when the file changed
    // during the run it is left alone, and its schedules stay where they were.
    std::string current;
    if (!ReadFileBytes(path, current) || current != data || !ReplaceFileBytes(path, plan.Rewritten())) {
        m_view.MessageBox(linkfmt::kOpenFailed, MB_OK | MB_SETFOREGROUND);
        return;
    }
    if (m_bLinkMode && !m_bStartupPending) OnSet(false);
}

// With link mode cleared, RunLinkList finishes without calling OnSet. The mode is put back
// whichever way the run ends by return.
void CKalvorethDlg::RunLinkListAsLaunch() {
    const int linkMode = m_bLinkMode;
    m_bLinkMode = 0;
    RunLinkList();
    m_bLinkMode = linkMode;
}

void CKalvorethDlg::OnLaunch() { RunLinkListAsLaunch(); }

void CKalvorethDlg::OnLinkButton() {
    if (!m_bLinkButtonIdle) return;
    // Taken for the length of the run, so a second press, or OpenLinkFile, returns at once until
    // it is set again.
    m_bLinkButtonIdle = 0;
    if (!m_view.IsCtrlDown()) {
        RunLinkList();
    } else {
        static constexpr int kCtrl[3] = {1, 0, 1};
        static constexpr int kCtrlShift[3] = {2, 2, 0};
        // The state indexes the tables below, so a value outside 0 to 2 counts as 2. Ctrl takes 0,
        // 1, 2 to 1, 0, 1; Ctrl with Shift takes them to 2, 2, 0.
        const int s = m_nTimedLaunchState >= 0 && m_nTimedLaunchState <= 2 ? m_nTimedLaunchState : 2;
        SetTimedLaunchState(m_view.IsShiftDown() ? kCtrlShift[s] : kCtrl[s]);
    }
    m_bLinkButtonIdle = 1;
}

void CKalvorethDlg::SetTimedLaunchState(int state) {
    m_nTimedLaunchState = state;
    UpdateLinkCaption();
    HoldTimedTables(state != 2);
    SettingsWrite({{SettingsFile::kTimedLaunchState, m_nTimedLaunchState}});
}

void CKalvorethDlg::OnLaunchMenu() {
    if (!m_view.IsCtrlDown()) {
        RunLinkListAsLaunch();
        return;
    }
    const int linkMode = m_bLinkMode;
    UpdateData(true);
    const int kind = m_nPowerOffKind;
    OnCountdownRadio();
    // Undoes whatever OnCountdownRadio did to the kind, before UpdateData(false) passes the
    // members on.
    m_nPowerOffKind = kind;
    UpdateData(false);
    m_bLinkMode = 1;
    if (m_bSwitchRunPending && m_view.IsShiftDown()) RunLinkList();
    else OnSet(true);
    m_bLinkMode = linkMode;
}

void CKalvorethDlg::OnToggleTimedLaunch() {
    // From 0 or 1 this goes to 2, the state in which LoadTimedList does nothing. From 2 it goes to
    // 0, or to 1 with Ctrl held.
    const int state = m_nTimedLaunchState != 2 ? 2 : (m_view.IsCtrlDown() ? 1 : 0);
    if (state != 2) {
        // The start-up sequence runs on the next tick and loads the list again.
        m_bResumed = 1;
        m_bStartupPending = 1;
    }
    SetTimedLaunchState(state);
}

void CKalvorethDlg::OnStartupLinkOff() {
    m_bStartupLinkOff = 1;
    UpdateStartupCaption();
    SettingsWrite({{SettingsFile::kStartupLinkOff, m_bStartupLinkOff}});
}

void CKalvorethDlg::OnStartupLinkOn() {
    m_bStartupLinkOff = 0;
    UpdateStartupCaption();
    SettingsWrite({{SettingsFile::kStartupLinkOff, m_bStartupLinkOff}});
}

}  // namespace kal
