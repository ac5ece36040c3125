// Opening one entry of the list, and finding and closing running programs
// by their executable's file name.
#include "KalvorethDlg.h"

namespace kal {

namespace {
constexpr const char* kCannotRun = "指定したアプリケーションまたはファイルが実行できません";
// With the 50 ms pause between passes, closing gives up after roughly five seconds, and the caller
// is blocked for that time.
constexpr int kClosePasses = 100;
constexpr int kClosePassPauseMs = 50;  // close requests are answered asynchronously
constexpr int kWatchPollMs = 50;
}  // namespace

int CKalvorethDlg::LaunchEntry(const std::string& line, int nShowCmd) {
    // A line that reads as a name either way (only half-width katakana and
    // some letters of other scripts can): the file that exists wins, the
    // list's own encoding when neither or both do.
    std::string path = linkfmt::LineForSystem(line, m_listEncoding);
    const std::string other = linkfmt::LineForSystem(
        line, m_listEncoding == linkfmt::ListEncoding::Utf8 ? linkfmt::ListEncoding::ShiftJis : linkfmt::ListEncoding::Utf8);
    if (other != path && !m_platform.FileExists(path) && m_platform.FileExists(other)) path = other;
    const std::string program = m_platform.FindExecutable(path);
    if (m_bWmaxPosGiven)
        m_platform.MouseMoveAbsolute(m_ptWmaxPos.x * 65536 / 1000, m_ptWmaxPos.y * 65536 / 1000);

    int result = 0;
    const bool watched = !program.empty() && !m_szCloseTarget.empty() && program == m_szCloseTarget && !m_bStartupLinkRun;
    const int before = watched ? CountCloseTargetWindows() : 0;
    if (!m_platform.ShellOpen(path, nShowCmd)) {
        m_view.MessageBox(kCannotRun, MB_OK | MB_SETFOREGROUND);
        result = 1;
    } else if (watched) {
        // A program that is still starting may swallow the request: watch for its new
        // window for a few seconds, shortly after the start or the start-up sequence.
        const std::uint64_t t0 = m_platform.UptimeMs();
        if (t0 - static_cast<std::uint64_t>(m_nUptimeMark) * 1000 < 60000) {
            result = 2;
            while (m_platform.UptimeMs() - t0 < 5000) {
                if (CountCloseTargetWindows() > before) {
                    result = 0;
                    break;
                }
                m_platform.Sleep(kWatchPollMs);
            }
        }
    }
    if (result == 2 && !m_bRelaunching) {
        m_strRelaunchPath = path;
        m_nRelaunchShowCmd = nShowCmd;
        m_nRelaunchCount = 0;
    }
    m_bSequenceReady = 1;
    return result;
}

std::uint64_t CKalvorethDlg::FindProcessMainWindow(int pid) {
    for (const auto& w : m_platform.TopLevelWindows())
        if (!w.owned && w.visible && w.pid == pid) return w.id;
    // Zero stands for no visible, unowned window, and CloseProgramsNamed then sends that process
    // no request.
    return 0;
}

int CKalvorethDlg::CountCloseTargetWindows() {
    if (m_szCloseTarget.empty()) return 0;
    int count = 0;
    for (const auto& w : m_platform.TopLevelWindows())
        if (w.pid > 0 && m_platform.ProcessExeName(w.pid) == m_szCloseTarget) ++count;
    return count;
}

void CKalvorethDlg::CloseProgramsNamed(const std::string& exeName) {
    int passes = 0;
    for (;;) {
        bool found = false;
        for (const auto& p : m_platform.Processes()) {
            if (p.exeName != exeName) continue;
            // Counts a pass once, however many processes match in it.
            if (!found) ++passes;
            found = true;
            if (const std::uint64_t w = FindProcessMainWindow(p.pid)) m_platform.RequestWindowClose(w);
        }
        if (passes >= kClosePasses) return;
        // Nothing matched in this listing, so a second, fresh one has to agree before the loop
        // ends; a program that has just appeared gets another pass.
        if (!found) {
            bool still = false;
            for (const auto& p : m_platform.Processes()) still = still || p.exeName == exeName;
            if (!still) return;
        }
        m_platform.Sleep(kClosePassPauseMs);
    }
}

}  // namespace kal
