// The 100 ms tick: the clock, the deadline with its two prompts, the idle
// display, and the hand-offs to the timed launches and the start-up sequence.
#include "KalvorethDlg.h"

#include <string>

namespace kal {

void CKalvorethDlg::OnTimer() {
    // 1. Gate: while an edit holds no valid time nothing happens at all.
    if (!CheckTimeEdits()) return;

    // 2. Clock.
    const Time now = m_platform.Now();
    const LocalTime lt = Local(now);
    const auto two = [](int v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; };
    m_view.SetItemText(IDC_CLOCK, two(lt.hour) + ':' + two(lt.minute) + ':' + two(lt.second));

    // 3. Controls to state.
    UpdateData(true);

    // 4. Indicator line.
    m_view.SetIndicatorColor(IndicatorColor());

    // 5. Switch-time run.
    if (m_bStartupRegistered && m_bAfterSwitchTime && m_bStartupWait && m_bArmed && m_bSwitchRunPending &&
        lt.hour == m_nSwitchHour && lt.minute == m_nSwitchMinute) {
        m_bSwitchRunPending = 0;
        RunLinkList();
        if (!m_bLinkMode) OnSpecifyTime();
    }

    // 6. Deadline.
    if (m_bArmed) {
        Time deadline = FromLocal({lt.year, lt.month, lt.day, m_nEditHour, m_nEditMinute, 0});
        if (lt.MinuteOfDay() > m_nEditHour * 60 + m_nEditMinute) deadline += 86400;
        const Time extendAt = deadline - 180;
        const Time quitAt = deadline - 15;
        if (now == extendAt && !m_bExtendPromptShown) {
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
        } else if (now == quitAt && !m_bQuitPromptShown) {
            m_bQuitPromptShown = 1;
            m_platform.Beep();
            if (m_view.DoQuitDlg(BaseName()) == IDCANCEL) OnSpecifyTime();
        }
        if (now == deadline) PowerOff();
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
        if (RunTimedStepping(now)) return;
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
