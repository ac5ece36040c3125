// Shutting down or hibernating at the deadline, and the choice between the two.
#include "KalvorethDlg.h"

namespace kal {

void CKalvorethDlg::PowerOff() {
    m_platform.EnableShutdownPrivilege();
    if (m_bShutdownMode) {
        m_platform.RequestShutdown();
        return;
    }
    m_bSwitchRunPending = 0;
    m_bQuitPromptShown = 0;
    m_bExtendPromptShown = 0;
    m_view.StopTimer();
    if (!m_szCloseTarget.empty()) CloseProgramsNamed(m_szCloseTarget);
    m_platform.Hibernate();
    // Back from the hibernation, or the request failed at once. The tick runs again
    // in either case; the resume notification restarts it once more, harmlessly.
    m_view.StartTimer(100);

    const std::string caption = m_view.GetItemText(IDC_SET);
    if (!caption.empty() && caption.back() == '-') {
        if (m_bShutdownModeSaved) OnShutdownMode();
        else OnHibernateMode();
    }
    if (!m_bLinkMode) OnSpecifyTime();
    if (!m_bStartupRegistered) {
        m_bClosingByCommand = 1;
        m_view.ShowWindow(SW_SHOWNORMAL);
        OnClose();
        m_view.PostQuit(0);
    }
}

void CKalvorethDlg::OnShutdownMode() {
    m_bShutdownMode = 1;
    if (m_view.IsCtrlDown()) {
        UpdateSetCaption(true);
        return;
    }
    UpdateSetCaption(false);
    SettingsWrite({{SettingsFile::kShutdownMode, m_bShutdownMode}});
}

void CKalvorethDlg::OnHibernateMode() {
    m_bShutdownMode = 0;
    if (m_view.IsCtrlDown()) {
        UpdateSetCaption(true);
        return;
    }
    UpdateSetCaption(false);
    SettingsWrite({{SettingsFile::kShutdownMode, m_bShutdownMode}});
}

}  // namespace kal
