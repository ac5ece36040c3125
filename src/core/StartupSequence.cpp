// The start-up sequence run after a start, a resume or a list change, and
// the timed launches. (Until the start-up sequence is complete, the sequence
// reloads the list and ends in the way each start-up mode asks.)
#include "KalvorethDlg.h"

namespace kal {

bool CKalvorethDlg::RunTimedStepping(Time) { return false; }

void CKalvorethDlg::RunStartupSequence() {
    m_bSequenceReady = 0;
    m_bStartupPending = 0;
    m_bStartupRunning = 1;
    LoadTimedList();
    if (!m_bResumed) {
        if (m_nStartupMode == STARTUP_MODE_RUN || m_nStartupMode == STARTUP_MODE_NO_RUN) {
            m_bSwitchRunPending = 0;
            if (m_bLinkMode) OnSet(true);
        } else if (m_nStartupMode == STARTUP_MODE_WAIT_SWITCH) {
            SendToTray();
        }
    } else {
        m_bResumeRun = 0;
        m_bResumed = 0;
    }
    m_bSequenceReady = 1;
    m_bStartupRunning = 0;
}

std::string CKalvorethDlg::ResolveShortcut(const std::string& shortcutPath) {
    return m_platform.ResolveShortcutTarget(shortcutPath);
}

void CKalvorethDlg::OnCheckStartup() {}

void CKalvorethDlg::OnLinkCommand(int) {}

void CKalvorethDlg::OnDropFiles(const std::vector<std::string>&) {}

}  // namespace kal
