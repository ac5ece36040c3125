// When the tick is needed. Within a second nothing the tick does can change on
// its own: the clock label changes with the second, and the deadline, the two
// prompts, the timed entries, the switch-time run, the idle display, the tray
// tip and the minute reload all fall on known seconds. Everything else changes
// through an event (a click, an edit, a launch result, a resume), and the view
// asks for a tick at once after each. So after each tick the program names the
// next second it needs and the view sleeps until then, instead of ticking ten
// times a second; at most a minute passes between two ticks (the reload). A tick
// that comes late (a blocked thread, or a step of the wall clock under a timer
// that sleeps on another clock) catches up what fell due since the last one,
// and the view wakes at once where the system tells it that the clock was set.
//
// Off screen, with no timed entry and a list whose every change the view tells
// of, unarmed or armed with a tip the view shows only on a hover it hands on,
// nothing the minute brings can be seen or falls due: the minute ticks are let
// pass. A change of the list brings back the minute's reload, and any event
// first gets the tick the minute would have had (BeforeEvent).
#include "KalvorethDlg.h"

namespace kal {

void CKalvorethDlg::OnTickTimer() {
    const Time before = m_platform.Now();
    // A minute let pass (hours, maybe, when the minute's number is the same again)
    // is the minute's work for this tick: the reload and the minute's reference time.
    if (m_timeMinuteDue != kNoTick && before >= m_timeMinuteDue) m_nLastMinute = -1;
    OnTimer();
    m_timeClockShown = before;
    ScheduleNextTick();
}

void CKalvorethDlg::ScheduleNextTick() {
    const TickMoment next = NextTickMoment();
    m_view.ScheduleTick(next.at, next.withinMs);
}

CKalvorethDlg::TickMoment CKalvorethDlg::NextTickMoment() {
    // The clock is read afresh: the tick may have blocked for a long while.
    const Time now = m_platform.Now();
    const LocalTime lt = Local(now);
    const TickMoment atOnce{now, -1};
    // The next minute: the reload, the idle display and the tray tip change with it,
    // and the switch-time run, the extend prompt and the deadline fall on it.
    TickMoment next{now + (60 - lt.second), -1};
    const auto consider = [&](Time t) {
        if (t > now && t < next.at) next.at = t;
    };

    m_timeMinuteDue = kNoTick;
    // While an edit holds no valid time the tick does nothing; editing is an event.
    if (!CheckTimeEdits()) return next;

    if (m_view.IsWindowOnScreen()) {
        // The clock label: at once when it is behind (the window was just shown, or
        // the tick blocked for a while), else at the next second.
        if (m_timeClockShown != now) return atOnce;
        consider(now + 1);
    } else if (MinuteUnneeded()) {
        m_timeMinuteDue = next.at;
        next.at = now + 86400;
    }
    if (!m_bTrayIconAdded && m_nTrayAddAttempts > 0 && m_nTrayAddAttempts < 120) consider(now + 1);

    // Due now but not yet done (the tick that would have done it was busy or ran
    // before the state allowed it): at once.
    if (m_bStartupPending && m_bSequenceReady) return atOnce;
    if (m_nLastMinute != lt.minute && !m_bStartupRunning && !m_bTimedLaunchBusy) return atOnce;
    // What fell due since the last tick (it blocked, or the wall clock was set
    // meanwhile) is the next tick's to catch up: at once.
    const TickSpan span = SpanAt(m_timeLastTick, now);
    if (SwitchRunDue(span)) return atOnce;
    // A launch that asked to be launched again: the tick re-runs the start-up sequence
    // for as long as the result stays; at the tick's own pace, never in a tight loop.
    if (m_nLastLaunchResult == 2) next.withinMs = 100;

    if (m_bArmed) {
        // Due as the tick would see it: in its own second, or since the last tick.
        const TickSpan armed = SpanAt(m_timeDeadlineLast, now);
        const Time due = DeadlineFrom(armed.from);
        const bool quitDue = armed.Covers(due - 15);
        if ((armed.Covers(due - 180) && !quitDue && !m_bExtendPromptShown) || (quitDue && !m_bQuitPromptShown) ||
            (armed.Covers(due) && due != m_timeDeadlineDone))
            return atOnce;
        const Time deadline = DeadlineFrom(now);
        const Time extendAt = deadline - 180;
        const Time quitAt = deadline - 15;
        if (!m_bExtendPromptShown) consider(extendAt);
        if (!m_bQuitPromptShown) consider(quitAt);
        consider(deadline);
    }

    if (m_nTimedLaunchState != 2 && m_nTimedCount > 0 && m_pTimedTables) {
        int ahead = TimedSeconds(m_nTimedIndex) - lt.SecondOfDay();
        if (ahead < 0) ahead += 86400;
        const bool steppingMayRun = !m_bStartupPending && !m_bStartupRunning && !m_bTimedLaunchBusy && m_bSequenceReady;
        // Fell due since the last tick: the next tick's, at once (held or not, as a
        // tick at the plain pace would meet it).
        if (steppingMayRun && TimedDue(m_nTimedIndex, PendingSpan(now))) return atOnce;
        if (ahead != 0) {
            consider(now + ahead);
        } else if (now != m_timeLastTimedLaunch && steppingMayRun && span.Covers(now)) {
            // Due this second. Right after an ordinary start the entry waits out the
            // ten-second hold, which ends on the boot clock, not on a wall-clock second.
            const std::int64_t holdEndsMs =
                (static_cast<std::int64_t>(m_nUptimeAtStart) + 11) * 1000 - static_cast<std::int64_t>(m_platform.UptimeMs());
            if (m_nStartupMode != STARTUP_MODE_NONE || holdEndsMs <= 0) return atOnce;
            if (next.withinMs < 0 || holdEndsMs < next.withinMs) next.withinMs = static_cast<int>(holdEndsMs);
        }
    }
    return next;
}

bool CKalvorethDlg::MinuteUnneeded() {
    const bool timedOff = m_nTimedLaunchState == 2;  // nothing reads the list
    // Armed, the tray icon's tip counts the minutes, and the switch-time run falls on one.
    const bool tipCounts = m_bArmed && m_bTrayIconAdded && !m_view.TrayTipShownOnHover();
    if ((!timedOff && m_nTimedCount > 0) || tipCounts || SwitchRunAwaited() || m_bStartupPending || m_bStartupRunning ||
        m_bTimedLaunchBusy || m_nLastLaunchResult == 2)
        return false;
    if (timedOff) return true;
    // The list: the last reload read it (or found none), the view has told of no
    // change since, and every change of it shows in its folder (asked once a reload).
    if (!m_bListSteady || m_bListChanged) return false;
    if (m_nListChangesShow < 0) m_nListChangesShow = m_platform.ChangesShowInFolder(DataPath(linkfmt::kFileName)) ? 1 : 0;
    return m_nListChangesShow == 1;
}

void CKalvorethDlg::BeforeEvent() {
    if (m_bTicking && m_timeMinuteDue != kNoTick && m_platform.Now() >= m_timeMinuteDue) OnTickTimer();
}

void CKalvorethDlg::StartTicking() {
    m_bTicking = true;
    m_view.StartTimer(100);
}

void CKalvorethDlg::StopTicking() {
    m_bTicking = false;
    m_timeMinuteDue = kNoTick;
    m_view.StopTimer();
}

void CKalvorethDlg::OnListFolderChanged() {
    m_bListChanged = true;
    // The reload comes back with the minute (the view ticks after each event).
    if (m_bTicking) ScheduleNextTick();
}

}  // namespace kal
