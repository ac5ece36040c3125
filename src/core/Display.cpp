// The main window's captions, the display refresh after a load, and the
// auto-extend rule that runs inside it.
#include "KalvorethDlg.h"

namespace kal {

namespace {
constexpr const char* kCountdownCaptions[] = {"30m後に電源を切る", "1h後に電源を切る", "1h30m後に電源を切る"};
// Pairs with the captions by index: choice 0 gives 1800 seconds, 1 gives 3600 and 2 gives 5400, so
// both tables must change together.
constexpr Time kCountdownSpans[] = {Time{30} * 60, Time{60} * 60, Time{90} * 60};
}  // namespace

void CKalvorethDlg::UpdateCountdownCaption() {
    // A choice outside 0..2 leaves the earlier span and caption in place, and this check also
    // keeps the table reads in bounds.
    if (m_nCountdownChoice < 0 || m_nCountdownChoice > 2) return;
    m_spanCountdown = kCountdownSpans[m_nCountdownChoice];
    m_view.SetItemText(IDC_COUNTDOWN_RADIO, kCountdownCaptions[m_nCountdownChoice]);
}

void CKalvorethDlg::UpdateAutoExtendCaption() {
    m_view.SetItemText(IDC_TIME_GROUP, m_bAutoExtend ? "指定の時間 *" : "指定の時間");
}

void CKalvorethDlg::UpdateLinkCaption() {
    std::string caption = m_bLinkMode ? "LINK" : "LAUNCH";
    // State 1 adds '*', 0 adds nothing and any other value adds '-', so link mode in state 2 reads
    // "LINK-".
    if (m_nTimedLaunchState == 1) caption += '*';
    else if (m_nTimedLaunchState != 0) caption += '-';
    m_view.SetItemText(IDC_LINK, caption);
}

void CKalvorethDlg::UpdateStartupCaption() {
    m_view.SetItemText(IDC_STARTUP, m_bStartupLinkOff ? "ｽﾀｰﾄｱｯﾌﾟ S" : "ｽﾀｰﾄｱｯﾌﾟ");
}

void CKalvorethDlg::UpdateSetCaption(bool oneTime) {
    std::string caption = m_bShutdownMode ? "SET" : "SET#";
    if (oneTime) caption += '-';
    m_view.SetItemText(IDC_SET, caption);
}

void CKalvorethDlg::SetAllCaptions() {
    UpdateAutoExtendCaption();
    UpdateLinkCaption();
    UpdateStartupCaption();
    UpdateSetCaption(false);
}

Rgb CKalvorethDlg::IndicatorColor() {
    if (!m_bAfterSwitchTime) return m_view.ButtonFaceColor();
    return m_bStartupWait ? Rgb{0, 0, 0} : Rgb{160, 160, 160};
}

void CKalvorethDlg::RefreshDisplay() {
    // Has to come first: both the sum below and ApplyAutoExtend read the span it sets.
    UpdateCountdownCaption();
    if (m_nPowerOffKind == 0) {
        if (m_nStartupMode == STARTUP_MODE_WAIT_SWITCH && m_bLinkMode) {
            m_bShowSwitchPlusCountdown = 1;
            // Seconds since midnight, which may run past one day: 23:30 plus 1h is 84600 + 3600 =
            // 88200, and the remainders below turn that into 0:30.
            const Time total = (Time{m_nSwitchHour} * 60 + m_nSwitchMinute) * 60 + m_spanCountdown;
            m_nEditHour = static_cast<int>(total / 3600 % 24);
            m_nEditMinute = static_cast<int>(total / 60 % 60);
        } else {
            OnCountdownRadio();
        }
    } else if (m_nPowerOffKind == 1) {
        m_nEditHour = m_nSetHour;
        m_nEditMinute = m_nSetMinute;
        ApplyAutoExtend();
    }
    UpdateData(false);
}

void CKalvorethDlg::ApplyAutoExtend() {
    // Minutes from now until the edited time, across midnight if need be: 0:10 seen at 23:50 gives
    // 20, which is less than a 30-minute countdown and so extends.
    const int ahead = MinutesAround(m_nEditHour * 60 + m_nEditMinute, Local(m_timeNow).MinuteOfDay());
    const int countdownMinutes = static_cast<int>(m_spanCountdown / 3600 % 24 * 60 + m_spanCountdown / 60 % 60);
    if (m_bAutoExtend && m_bArmed && (ahead < countdownMinutes || m_bBeforeNonStart)) {
        UpdateData(false);
        OnCountdownRadio();
        // Set after the countdown handler, so the kind ends as 1 whatever the handler left there,
        // and the UpdateData(false) in RefreshDisplay then shows that radio.
        m_nPowerOffKind = 1;
    }
}

}  // namespace kal
