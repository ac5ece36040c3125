// Executing the timed entries whose second has come, and the wheel step
// after a launch: wait for the launched program, click into it, scroll.
#include "KalvorethDlg.h"
#include "LinkFormat.h"

namespace kal {

void CKalvorethDlg::ClickAndScroll(int notches) {
    m_platform.MouseLeftDown();
    m_platform.MouseLeftUp();
    m_platform.MouseWheel(notches * 120);
}

// Runs one entry that is not a wheel line: a wait marker and a commented-out
// entry do nothing, a close entry closes its program, anything else is opened.
void CKalvorethDlg::ExecuteTimedEntry(int index, const std::string& text) {
    if (linkfmt::StartsWith(text, "WAIT") || TimedCommented(index)) return;
    if (linkfmt::StartsWith(text, "CLOSE")) {
        if (text.size() > 6) CloseProgramsNamed(text.substr(6));
        return;
    }
    const bool wmax = m_pTimedTables->entries[static_cast<std::size_t>(index)].wmax != 0;
    m_nLastLaunchResult = LaunchEntry(text, wmax ? SW_MAXIMIZE : SW_SHOW);
}

bool CKalvorethDlg::TimedDue(int index, const TickSpan& span) {
    if (span.from > span.to) return false;
    // Entries keep their order round the clock; one due in the span lies no further
    // after its first second than the span is long.
    return linkfmt::AroundDay(TimedSeconds(index) - Local(span.from).SecondOfDay()) <= span.to - span.from;
}

bool CKalvorethDlg::RunTimedStepping(Time now, Time from) {
    m_bTimedLaunchBusy = 1;
    // A second in which entries were executed is not stepped again.
    if (from <= m_timeLastTimedLaunch && m_timeLastTimedLaunch <= now) from = m_timeLastTimedLaunch + 1;
    const TickSpan span{from, now};
    bool failed = false;
    // Right after an ordinary start nothing runs for ten seconds.
    const bool held = static_cast<int>(m_platform.UptimeMs() / 1000) - m_nUptimeAtStart <= 10 &&
                      m_nStartupMode == STARTUP_MODE_NONE;
    if (TimedDue(m_nTimedIndex, span) && !held) {
        m_timeLastTimedLaunch = now;
        // In list order, and at most 100 entries of any one second.
        int second = TimedSeconds(m_nTimedIndex);
        int inSecond = 0;
        for (int i = 0; TimedDue(m_nTimedIndex, span) && i < m_nTimedCount; ++i) {
            if (TimedSeconds(m_nTimedIndex) != second) {
                second = TimedSeconds(m_nTimedIndex);
                inSecond = 0;
            }
            if (inSecond++ >= linkfmt::kMaxLaunches) break;
            std::string text;
            const int idx = m_nTimedIndex;
            if (!TimedEntryText(idx, text) || linkfmt::StartsWith(text, "WAIT") || TimedCommented(idx)) {
                m_nTimedIndex = NextTimed(idx);
            } else if (IsWheelLine(text, true, true)) {
                m_nTimedIndex = NextTimed(idx);
                m_platform.MouseWheel(GetWheelNotches(text) * 120);
            } else if (linkfmt::StartsWith(text, "CLOSE")) {
                ExecuteTimedEntry(idx, text);
                m_nTimedIndex = NextTimed(idx);
            } else {
                ExecuteTimedEntry(idx, text);
                if (m_nLastLaunchResult == 1) {
                    failed = true;
                    break;
                }
                const std::string& following = m_pTimedTables->entries[static_cast<std::size_t>(NextTimed(idx))].line;
                if (m_nWaitNormalSec > 0 && IsWheelLine(following, true, false)) WheelAfterLaunch(idx, now);
                else m_nTimedIndex = NextTimed(idx);
            }
        }
    }
    m_bTimedLaunchBusy = 0;
    return failed;
}

void CKalvorethDlg::WheelAfterLaunch(int launched, Time now) {
    int idx = NextTimed(launched);
    int wheelSum = 0;
    const int wait = m_nWaitNormalSec;
    // The lines that belong to the launch are counted from the entry's own time (a
    // launch caught up late keeps them); the waits are counted from the launch.
    const int s0 = TimedSeconds(launched);
    int target = s0 + wait;
    if (target >= 86400) target -= 86400;

    const int d1 = TimedSeconds(idx) - s0;
    const int window = linkfmt::AroundDay(target - s0);
    // A wheel line of the next day, or one due after the wait, is left to its own time.
    if (d1 < 0 || d1 > window) {
        m_nTimedIndex = idx;
        return;
    }
    // Forward: run ahead of time what falls due during the wait (wheel lines only counted).
    int d = linkfmt::AroundDay(target - TimedSeconds(idx));
    int prev = d;
    while (d <= prev && d > 0 && idx != launched && m_nTimedCount > 1) {
        std::string text;
        const bool allowed = TimedEntryText(idx, text);
        if (allowed && !IsWheelLine(text, true, true)) ExecuteTimedEntry(idx, text);
        prev = d;
        idx = NextTimed(idx);
        d = linkfmt::AroundDay(target - TimedSeconds(idx));
    }
    const int stop = idx;
    // Backward: the wheel lines right before the stop belong to the last program
    // opened. Commented-out entries are passed over: they open nothing.
    for (;;) {
        idx = PrevTimed(idx);
        std::string text;
        const bool allowed = TimedEntryText(idx, text);
        const bool wheel = IsWheelLine(text, true, true);
        if (allowed && wheel) wheelSum += GetWheelNotches(text);
        if ((!wheel && !TimedCommented(idx)) || idx == stop) break;
    }
    m_nTimedIndex = stop;
    if (d > 0) m_platform.WaitUntil(now + wait - 1);
    ClickAndScroll(wheelSum);
    if (d > 0) m_platform.WaitUntil(now + wait);
}

}  // namespace kal
