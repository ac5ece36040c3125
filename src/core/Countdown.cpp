// The countdown commands: the countdown and set-time radios, the presets,
// the edits and spins, SET, "+30m", and the auto-extend switch.
#include "KalvorethDlg.h"

namespace kal {

namespace {

// A time edit's text: non-empty, digits only (leading zeros allowed), at most `max`.
bool TimeField(const std::string& text, int max) {
    // Handles the controls that choose when to power off. Two pairs of numbers are shared by the
    // handlers: the edit pair, which is what the dialog shows, and the set pair, which remembers
    // the time chosen by the user while a countdown is shown. m_nPowerOffKind tells which is in
    // force, 0 for the countdown and 1 for a set time. Handlers call UpdateData(true) before they
    // use typed values and UpdateData(false) after changing members.
    if (text.empty()) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // The value stops growing once it is over max, so a long row of digits cannot overflow.
        // With max 23, "99999" goes to 9, then 99, and stays there.
        if (value <= max) value = value * 10 + (c - '0');
    }
    return value <= max;
}

}  // namespace

bool CKalvorethDlg::CheckTimeEdits() {
    return TimeField(m_view.GetItemText(IDC_HOUR_EDIT), 23) && TimeField(m_view.GetItemText(IDC_MINUTE_EDIT), 59);
}

void CKalvorethDlg::OnCountdownRadio() {
    m_bShowSwitchPlusCountdown = 0;
    // Coming from a set time, the typed values are put aside first, because the end of the
    // countdown overwrites the edit pair below. OnSetTimeRadio brings them back.
    if (m_nPowerOffKind == 1) {
        UpdateData(true);
        m_nSetHour = m_nEditHour;
        m_nSetMinute = m_nEditMinute;
    }
    const LocalTime end = Local(m_timeNow + m_spanCountdown);
    m_nEditHour = end.hour;
    m_nEditMinute = end.minute;
    m_nPowerOffKind = 0;
    UpdateData(false);
}

// The presets differ in the index they store, 0, 1 or 2. Each then goes through OnCountdownRadio,
// so choosing one also switches to the countdown.
void CKalvorethDlg::OnCountdown30m() {
    m_nCountdownChoice = 0;
    UpdateCountdownCaption();
    OnCountdownRadio();
}

void CKalvorethDlg::OnCountdown1h() {
    m_nCountdownChoice = 1;
    UpdateCountdownCaption();
    OnCountdownRadio();
}

void CKalvorethDlg::OnCountdown1h30m() {
    m_nCountdownChoice = 2;
    UpdateCountdownCaption();
    OnCountdownRadio();
}

void CKalvorethDlg::OnSetTimeRadio() {
    m_nEditHour = m_nSetHour;
    m_nEditMinute = m_nSetMinute;
    m_nPowerOffKind = 1;
    UpdateData(false);
}

void CKalvorethDlg::OnSetToNow() {
    const LocalTime now = Local(m_timeNow);
    // Both pairs are set, so that the time is still there after a switch to the countdown and
    // back.
    m_nSetHour = m_nEditHour = now.hour;
    m_nSetMinute = m_nEditMinute = now.minute;
    m_nPowerOffKind = 1;
    UpdateData(false);
}

void CKalvorethDlg::OnResetSetTime() {
    m_nSetHour = m_nSavedSetHour;
    m_nSetMinute = m_nSavedSetMinute;
    // The saved time is in the set pair by now, and this call copies it into the edit pair.
    OnSetTimeRadio();
    UpdateData(false);
}

void CKalvorethDlg::OnHourEditFocus() {
    // Only the first focus during a countdown does something: the end time on show becomes the set
    // time, as a starting point for typing. With a set time in force there is nothing to take
    // over.
    if (m_nPowerOffKind != 0) return;
    UpdateData(true);
    m_nPowerOffKind = 1;
    m_nSetHour = m_nEditHour;
    m_nSetMinute = m_nEditMinute;
    UpdateData(false);
}

void CKalvorethDlg::OnMinuteEditFocus() { OnHourEditFocus(); }

void CKalvorethDlg::OnMinuteSpinDelta(int pos, int delta) {
    UpdateData(true);
    // Only the hour is carried here. A step from 59 to 60 at hour 23 gives hour 0, and a step
    // below 0 at hour 0 gives 23.
    if (pos + delta >= 60) m_nEditHour = m_nEditHour == 23 ? 0 : m_nEditHour + 1;
    else if (pos + delta < 0) m_nEditHour = m_nEditHour == 0 ? 23 : m_nEditHour - 1;
    UpdateData(false);
}

void CKalvorethDlg::OnSet(bool bConfirmNow) {
    if (!CheckTimeEdits()) {
        m_view.MessageBox(text::kEnterValidValue, MB_OK | MB_SETFOREGROUND);
        return;
    }
    UpdateData(true);
    const LocalTime now = Local(m_timeNow);
    const bool powerOffNow = bConfirmNow && now.hour == m_nEditHour && now.minute == m_nEditMinute;
    if (powerOffNow && m_view.MessageBox(text::kConfirmPowerOffNow, MB_YESNO | MB_SETFOREGROUND) != IDYES) {
        OnSpecifyTime();
        return;
    }
    // Nothing of the deadline from before this moment is caught up.
    if (!m_bArmed) m_timeDeadlineLast = m_platform.Now() - 1;
    m_bArmed = 1;
    m_bExtendPromptEnabled = 1;
    if (powerOffNow) {
        m_timeDeadlineDone = DeadlineFrom(m_platform.Now());  // this minute's: the tick is not to ask again
        PowerOff();
        // A hibernation that was refused, or one after which the window comes back
        // or the program ends, has disarmed already, as at the deadline: it stays so.
        if (!m_bArmed || m_bClosingByCommand) return;
    }
    SendToTray();
}

void CKalvorethDlg::OnPlus30m() {
    // Counted in minutes of the day so that the hour carries: 23:45 gives 1425 + 30 = 1455, which
    // is hour 24 % 24 = 0 and minute 15.
    const int t = m_nEditHour * 60 + m_nEditMinute + 30;
    m_nEditHour = t / 60 % 24;
    m_nEditMinute = t % 60;
    if (m_view.IsCtrlDown()) m_bExtendPromptEnabled = 1;
    // Clearing both marks lets the prompts count as not yet shown for the new time.
    m_bQuitPromptShown = 0;
    m_bExtendPromptShown = 0;
    UpdateData(false);
}

void CKalvorethDlg::OnAutoExtendOn() {
    m_bAutoExtend = 1;
    UpdateAutoExtendCaption();
    // The switch is stored as soon as it is changed, not when the dialog closes.
    SettingsWrite({{SettingsFile::kAutoExtend, m_bAutoExtend, 1}});
}

void CKalvorethDlg::OnAutoExtendOff() {
    m_bAutoExtend = 0;
    UpdateAutoExtendCaption();
    SettingsWrite({{SettingsFile::kAutoExtend, m_bAutoExtend, 1}});
}

}  // namespace kal
