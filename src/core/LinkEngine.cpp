// The link engine's entry points that the window and the tick call.
// The list run, the timed list and the start-up sequence come with the link engine;
// until then these keep the program's behaviour of an empty list.
#include "KalvorethDlg.h"

namespace kal {

void CKalvorethDlg::LoadTimedList() {}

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

void CKalvorethDlg::RunLinkList() { m_bSwitchRunPending = 0; }

void CKalvorethDlg::RunLinkListAsLaunch() {}

bool CKalvorethDlg::ListHasQuit() { return false; }

std::string CKalvorethDlg::ResolveShortcut(const std::string& shortcutPath) {
    return m_platform.ResolveShortcutTarget(shortcutPath);
}

void CKalvorethDlg::CloseProgramsNamed(const std::string&) {}

void CKalvorethDlg::OnLinkButton() {}

void CKalvorethDlg::OnCheckStartup() {}

void CKalvorethDlg::OnLinkCommand(int) {}

void CKalvorethDlg::OnDropFiles(const std::vector<std::string>&) {}

}  // namespace kal
