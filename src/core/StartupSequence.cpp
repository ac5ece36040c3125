// The start-up sequence, run after a program start, after each resume and
// after some list changes: reload, the start-up list run, the shortcut
// check, the catch-up of the timed list, and the end for each start-up mode.
#include "KalvorethDlg.h"
#include "LinkFormat.h"

namespace kal {

namespace {
constexpr const char* kShortcutElsewhere =
    "実行ファイル名と同名のショートカットファイルが異なるディレクトリから作成されています";
// How often an entry is opened again after its watched launch saw no new window.
constexpr int kMaxRelaunches = 3;
enum ShortcutProblem { kShortcutFine = 0, kShortcutMissing = 1, kShortcutOtherProgram = 2 };
}  // namespace

void CKalvorethDlg::RunStartupSequence() {
    m_bSequenceReady = 0;
    m_bStartupPending = 0;
    m_bStartupRunning = 1;
    LoadTimedList();
    if (!m_bResumed && m_nStartupMode != STARTUP_MODE_NONE) WaitMilliseconds(m_nWaitStartupSleep * 1000);
    if (!m_bResumed && m_nStartupMode == STARTUP_MODE_RUN) {
        m_bStartupLinkRun = 1;
        RunLinkList();
        m_bStartupLinkRun = 0;
    }
    if (!m_bResumed || (m_bResumeRun && m_nLastLaunchResult != 2))
        m_nUptimeMark = static_cast<int>(m_platform.UptimeMs() / 1000);
    // A plain re-run (after a watched launch, a replaced list, timed launching
    // switched on) does not repeat a message it has shown already.
    const bool plainRerun = m_bResumed && !m_bResumeRun;
    CheckDesktopShortcut(!plainRerun);
    if (plainRerun && m_nLastLaunchResult == 2) {
        // What the watched launch asks for is that one entry, opened again; the
        // catch-up would open whatever falls into its window instead, ahead of time.
        RelaunchWatchedEntry();
    } else if (m_nTimedLaunchState != 2 && m_nTimedCount > 0 && (m_bResumed || m_nStartupMode != STARTUP_MODE_NONE)) {
        CatchUpTimedList();
    }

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

void CKalvorethDlg::CheckDesktopShortcut(bool bRepeatMessage) {
    const std::string desktopLink =
        m_platform.DesktopFolder() + m_platform.PathSeparator() + BaseName() + m_platform.ShortcutSuffix();
    const std::string target = ResolveShortcut(desktopLink);
    int problem = kShortcutFine;
    if (!m_platform.FileExists(desktopLink)) problem = kShortcutMissing;
    else if (m_bStartupRegistered && target != m_platform.ModulePath()) problem = kShortcutOtherProgram;
    const bool show = problem != kShortcutFine && (bRepeatMessage || problem != m_nShortcutReported);
    m_nShortcutReported = problem;
    if (problem == kShortcutMissing) {
        if (show) m_view.MessageBox(text::kNoShortcut, MB_OK | MB_SETFOREGROUND);
        m_bStartupRegistered = 0;
        UpdateData(false);
    } else if (problem == kShortcutOtherProgram && show) {
        m_view.MessageBox(kShortcutElsewhere, MB_OK | MB_SETFOREGROUND);
    }
}

// Opens again the entry whose watched launch saw no new window of the program
// (a program still starting swallows the request), a few times at most.
void CKalvorethDlg::RelaunchWatchedEntry() {
    if (!m_strRelaunchPath.empty() && m_nRelaunchCount < kMaxRelaunches) {
        ++m_nRelaunchCount;
        const std::string path = m_strRelaunchPath;
        m_bRelaunching = 1;
        m_nLastLaunchResult = LaunchEntry(path, m_nRelaunchShowCmd);
        m_bRelaunching = 0;
        if (m_nLastLaunchResult == 2 && m_nRelaunchCount < kMaxRelaunches) return;  // the tick asks again
    }
    // Done, or given up: the program may have opened it after all.
    if (m_nLastLaunchResult == 2) m_nLastLaunchResult = 0;
    m_strRelaunchPath.clear();
    m_nRelaunchCount = 0;
}

// Re-opens what the timed list says should be open now and replays the wheel
// lines that followed it, after a start with the PC, a resume or a re-run.
void CKalvorethDlg::CatchUpTimedList() {
    if (!m_szCloseTarget.empty() && m_nLastLaunchResult != 2) CloseProgramsNamed(m_szCloseTarget);
    int idx = m_nTimedIndex;
    std::string text;
    const bool allowed = TimedEntryText(idx, text);
    const Time t0 = m_platform.Now();
    const int s0 = Local(t0).SecondOfDay();
    int wheelSum = 0;
    const bool resumeFlavour = m_bResumeRun && m_nLastLaunchResult != 2;
    const int wait = !m_bResumed ? m_nWaitStartupSec : resumeFlavour ? m_nWaitResumeSec : m_nWaitNormalSec;
    const int extra = m_bResumeRun ? m_nWaitResumeSleep : 0;
    int target = s0 + wait + extra;
    if (target >= 86400) target -= 86400;
    const int d1 = linkfmt::AroundDay(TimedSeconds(idx) - s0);
    const int window = linkfmt::AroundDay(target - s0);
    if (!IsWheelLine(text, true, true) && !(allowed && linkfmt::StartsWith(text, "WAIT")) && d1 > window) return;

    // The entries due within the window are passed over; start is the first due at
    // or after its end.
    int start = idx;
    if (wait != 0) {
        int d = target - TimedSeconds(idx);
        if (d >= 0) {
            idx = NextTimed(idx);
            int e = linkfmt::AroundDay(target - TimedSeconds(idx));
            while (e <= d && e > 0 && idx != start && m_nTimedCount > 1) {
                d = e;
                idx = NextTimed(idx);
                e = linkfmt::AroundDay(target - TimedSeconds(idx));
            }
        }
        start = idx;
    }
    // Backward to the anchor: the last ordinary entry before the window's end; the
    // wheel lines after it are summed. Commented-out entries are passed over.
    std::string anchorText;
    bool anchorAllowed = false;
    do {
        idx = PrevTimed(idx);
        anchorAllowed = TimedEntryText(idx, anchorText);
        if (anchorAllowed && IsWheelLine(anchorText, true, true)) wheelSum += GetWheelNotches(anchorText);
    } while ((IsWheelLine(anchorText, true, true) || linkfmt::StartsWith(anchorText, "WAIT") || TimedCommented(idx)) &&
             idx != start);

    if (m_bResumeRun) WaitMilliseconds(m_nWaitResumeSleep * 1000);
    const std::string& storedAtIdx = m_pTimedTables->entries[static_cast<std::size_t>(idx)].line;
    if (idx == start && (wait == 0 || IsWheelLine(storedAtIdx, true, false))) {
        m_nTimedIndex = idx;
        return;
    }
    if (anchorAllowed && !linkfmt::StartsWith(anchorText, "WAIT") && !linkfmt::StartsWith(anchorText, "CLOSE") &&
        !TimedCommented(idx)) {
        const bool wmax = m_pTimedTables->entries[static_cast<std::size_t>(idx)].wmax != 0;
        m_nLastLaunchResult = LaunchEntry(anchorText, wmax ? SW_MAXIMIZE : SW_SHOW);
    }
    m_nTimedIndex = start;
    if (wait > 0) m_platform.WaitUntil(t0 + wait - 1);
    ClickAndScroll(wheelSum);
    if (wait > 0) m_platform.WaitUntil(t0 + wait);
}

void CKalvorethDlg::OnStartupWaitOff() { m_bStartupWait = 0; }

void CKalvorethDlg::OnStartupWaitOn() { m_bStartupWait = 1; }

void CKalvorethDlg::OnToggleStartupWait() { m_bStartupWait = 1 - m_bStartupWait; }

}  // namespace kal
