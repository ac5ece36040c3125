// Shutting down or hibernating at the deadline, and the choice between the two.
#include "KalvorethDlg.h"

namespace kal {

void CKalvorethDlg::PowerOff() {
    // One request per deadline: the tick meets the deadline second up to ten times,
    // and a refused hibernation returns within it.
    const Time now = m_platform.Now();
    if (now == m_timePowerOffRequested) return;
    m_timePowerOffRequested = now;

    m_platform.EnableShutdownPrivilege();
    if (m_bShutdownMode) {
        m_platform.RequestShutdown();
        return;
    }
    m_bSwitchRunPending = 0;
    m_bQuitPromptShown = 0;
    m_bExtendPromptShown = 0;
    StopTicking();
    if (!m_szCloseTarget.empty()) CloseProgramsNamed(m_szCloseTarget);
    const bool resumed = m_platform.Hibernate();
    // Back from the hibernation, or the request failed at once. The tick runs again
    // in either case; the resume notification restarts it once more, harmlessly.
    StartTicking();
    // The PC slept: nothing that fell due meanwhile is caught up (the resume
    // notification starts the timed list's own catch-up).
    if (resumed) m_timeLastTick = m_timeDeadlineLast = kNoTick;
    if (!resumed) {
        // Refused: nothing happened, so nothing else may happen in its place. The
        // one-time choice still waits for its power-off, the program stays, and the
        // window comes back disarmed so that the user sees the PC did not hibernate.
        OnSpecifyTime();
        return;
    }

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
