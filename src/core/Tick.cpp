// The 100 ms tick: the clock, the deadline with its two prompts, the idle
// display, and the hand-offs to the timed launches and the start-up sequence.
//
// The tick answers for every second since the last one, not only for its own:
// the thread may have been blocked, the timer late, or the wall clock set
// forward (an NTP correction right after boot). What fell due in between runs
// now, late and once, in the tick's usual order. Seconds seen already are not
// seen again when the clock is set back.
#include "KalvorethDlg.h"

#include <algorithm>
#include <string>

namespace kal {

namespace {
// A gap longer than this since the last tick is a new time rather than a late
// tick (the clock set by hours, a time zone put right): nothing in it is caught
// up, as after a resume.
constexpr Time kCatchUpLimit = 30 * 60;
}  // namespace

bool CKalvorethDlg::CatchUpHolds(Time last, Time now) const {
    return last != kNoTick && !m_bResumeRun && now - last <= kCatchUpLimit && last - now <= kCatchUpLimit;
}

CKalvorethDlg::TickSpan CKalvorethDlg::SpanAt(Time last, Time now) const {
    if (!CatchUpHolds(last, now)) return {now, now};
    // The clock went back: the seconds up to the last tick's were seen already.
    if (now < last) return {now + 1, now};
    // Every tick of a second sees that second (a second may be met by several ticks).
    return {std::min(last + 1, now), now};
}

CKalvorethDlg::TickSpan CKalvorethDlg::TakeSpan(Time& last, Time now) {
    const TickSpan span = SpanAt(last, now);
    if (span.from <= span.to) last = now;
    return span;
}

CKalvorethDlg::TickSpan CKalvorethDlg::PendingSpan(Time now) const {
    if (!CatchUpHolds(m_timeLastTick, now) || now <= m_timeLastTick) return {now + 1, now};
    return {m_timeLastTick + 1, now};
}

Time CKalvorethDlg::TimedListFrom(Time now) const {
    return CatchUpHolds(m_timeLastTick, now) && m_timeLastTick > now ? m_timeLastTick : now;
}

Time CKalvorethDlg::DeadlineFrom(Time t) {
    const LocalTime lt = Local(t);
    Time deadline = FromLocal({lt.year, lt.month, lt.day, m_nEditHour, m_nEditMinute, 0});
    // In the deadline's own minute it stays today.
    if (lt.MinuteOfDay() > m_nEditHour * 60 + m_nEditMinute) deadline += 86400;
    return deadline;
}

bool CKalvorethDlg::SwitchRunAwaited() const {
    return m_bStartupRegistered && m_bAfterSwitchTime && m_bStartupWait && m_bArmed && m_bSwitchRunPending;
}

bool CKalvorethDlg::SwitchRunDue(const TickSpan& span) {
    if (!SwitchRunAwaited()) return false;
    if (span.from > span.to) return false;
    const int first = Local(span.from).MinuteOfDay();
    return MinutesAround(m_nSwitchHour * 60 + m_nSwitchMinute, first) <= MinutesAround(Local(span.to).MinuteOfDay(), first);
}

void CKalvorethDlg::OnTimer() {
    // The seconds this tick answers for. Ticks stopped by the gate answer for
    // theirs too: while an edit holds no valid time nothing may happen, not even late.
    const Time clock = m_platform.Now();
    const TickSpan span = TakeSpan(m_timeLastTick, clock);
    const TickSpan deadlineSpan = TakeSpan(m_timeDeadlineLast, clock);

    // 1. Gate: while an edit holds no valid time nothing happens at all.
    if (!CheckTimeEdits()) return;

    // 2. Clock.
    const Time now = span.to;
    const LocalTime lt = Local(now);
    const auto two = [](int v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; };
    m_view.SetItemText(IDC_CLOCK, two(lt.hour) + ':' + two(lt.minute) + ':' + two(lt.second));

    // 3. Controls to state.
    UpdateData(true);

    // 4. Indicator line.
    m_view.SetIndicatorColor(IndicatorColor());

    // 5. Switch-time run.
    if (SwitchRunDue(span)) {
        m_bSwitchRunPending = 0;
        RunLinkList();
        if (!m_bLinkMode) OnSpecifyTime();
    }

    // 6. Deadline, with what of it fell due since the last tick (and the arming).
    if (m_bArmed) {
        const TickSpan& armed = deadlineSpan;
        const Time deadline = DeadlineFrom(armed.from);
        const Time extendAt = deadline - 180;
        const Time quitAt = deadline - 15;
        // When the quit notice is due as well (the clock jumped over both), the extend
        // prompt is passed over: the notice is the one that can still cancel in time.
        const bool quitDue = armed.Covers(quitAt);
        if (armed.Covers(extendAt) && !quitDue && !m_bExtendPromptShown) {
            m_bExtendPromptShown = 1;
            if (m_bExtendPromptEnabled) {
                m_platform.Beep();
                if (m_view.DoContinueDlg(BaseName()) == IDYES) {
                    m_bExtendPromptEnabled = m_view.IsCtrlDown() ? 0 : 1;
                    const LocalTime moved = Local(now + m_spanCountdown);
                    m_nEditHour = moved.hour;
                    m_nEditMinute = moved.minute;
                    m_bExtendPromptShown = 0;
                }
            }
        } else if (quitDue && !m_bQuitPromptShown) {
            m_bQuitPromptShown = 1;
            m_platform.Beep();
            if (m_view.DoQuitDlg(BaseName()) == IDCANCEL) OnSpecifyTime();
        }
        // The prompt may have moved or cancelled the deadline; the deadline it now
        // names powers off when it fell due, once.
        const Time due = DeadlineFrom(armed.from);
        if (m_bArmed && armed.Covers(due) && due != m_timeDeadlineDone) {
            m_timeDeadlineDone = due;
            PowerOff();
        }
    }

    // 7. Idle display: the edits show when a countdown started now would end.
    if (!m_bArmed && m_nPowerOffKind == 0 && !m_bShowSwitchPlusCountdown) {
        const LocalTime end = Local(now + m_spanCountdown);
        m_nEditHour = end.hour;
        m_nEditMinute = end.minute;
    }

    // 8. Launch follow-up.
    if (m_nLastLaunchResult == 2) {
        m_bResumed = 1;
        m_bStartupPending = 1;
    }

    // 9. Timed launches.
    if (m_nTimedLaunchState != 2 && !m_bStartupPending && !m_bStartupRunning && !m_bTimedLaunchBusy &&
        m_bSequenceReady && m_nTimedCount > 0) {
        if (RunTimedStepping(now, span.from)) return;
    }

    // 10. Minute reload. The reference time is renewed here too, so that it stays
    // current when the list cannot be loaded or timed launching is off.
    if (m_nLastMinute != lt.minute && !m_bStartupRunning && !m_bTimedLaunchBusy) {
        m_nLastMinute = lt.minute;
        m_timeNow = now;
        LoadTimedList();
    }

    // 11. Start-up sequence.
    if (m_bStartupPending && m_bSequenceReady) RunStartupSequence();

    // 12. State to controls.
    UpdateData(false);
    RefreshTrayIcon();
}

void CKalvorethDlg::WaitMilliseconds(int ms) {
    m_platform.Sleep(ms);
    m_timeNow = m_platform.Now();
}

}  // namespace kal
