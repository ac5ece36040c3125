// The tray icon, its popups, the context menus of four controls, and the
// suspend and resume notifications.
#include "KalvorethDlg.h"


namespace kal {

namespace {
constexpr int kWmLButtonDown = 513;
constexpr int kWmRButtonDown = 516;
// NextTickMoment in TickSchedule.cpp tests this limit as a literal 120 when it asks for a tick
// each second; change both together, or the ticks and the retries end at different counts.
constexpr int kTrayAddAttempts = 120;  // one a second: two minutes for a late tray host
constexpr int kTrayModifyAttempts = 3;
}  // namespace

int CKalvorethDlg::TrayIconId() const {
    return m_bLinkListHasQuit && m_nStartupMode != STARTUP_MODE_NONE ? IDI_QUIT_MARK : IDI_MAIN;
}

// Armed, the tip is the time left, counted from m_timeNow, the dialog's stored time, not a fresh
// clock reading; otherwise it is the base name. 90 minutes give "1 h 30 m", 60 give "1 h 0 m", 45
// give "45 m".
std::string CKalvorethDlg::TrayTip() {
    std::string tip;
    if (m_bArmed) {
        const int r = MinutesAround(m_nEditHour * 60 + m_nEditMinute, Local(m_timeNow).MinuteOfDay());
        // "%d m", or "%d h %d m" from an hour on
        tip = r / 60 == 0 ? std::to_string(r % 60) + " m"
                          : std::to_string(r / 60) + " h " + std::to_string(r % 60) + " m";
    } else {
        tip = BaseName();
    }
    // A tip holds at most 63 characters; a longer name is cut (never inside a character).
    std::size_t chars = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). The 64th lead byte marks
    // the cut, so 70 ASCII letters are cut at i = 63, while three-byte characters are cut at byte
    // 189.
    for (std::size_t i = 0; i < tip.size(); ++i) {
        if ((static_cast<unsigned char>(tip[i]) & 0xC0) == 0x80) continue;
        if (++chars > 63) {
            tip.resize(i);
            break;
        }
    }
    return tip;
}

// Time counts whole seconds, so the strict comparison lets no second attempt happen within the
// same second.
bool CKalvorethDlg::TrayAddRetryDue(Time now) const { return now > m_timeTrayAddTried; }

// Every attempt is counted, successful or not, and what was sent is remembered so that
// RefreshTrayIcon can later tell whether anything changed.
bool CKalvorethDlg::TryAddTrayIcon() {
    ++m_nTrayAddAttempts;
    m_timeTrayAddTried = m_platform.Now();
    m_nTrayIconSent = TrayIconId();
    m_strTrayTipSent = TrayTip();
    m_bTrayIconAdded = m_view.TrayAdd(m_nTrayIconSent, m_strTrayTipSent);
    // A newly added icon has no menu yet. TrayPopupItems never returns an empty list, so clearing
    // the remembered one forces RefreshTrayMenu to send it.
    m_trayMenuSent.clear();
    if (m_bTrayIconAdded) RefreshTrayMenu();
    return m_bTrayIconAdded;
}

// Items compare by id and text, so a toggle that only swaps a label is sent again too.
void CKalvorethDlg::RefreshTrayMenu() {
    std::vector<MenuItem> items = TrayPopupItems(ChooseTrayPopup(true));
    if (items == m_trayMenuSent) return;
    m_view.TraySetMenu(items);
    m_trayMenuSent = std::move(items);
}

void CKalvorethDlg::OnTrayHostChanged(bool present) {
    if (present) {
        TryAddTrayIcon();
        return;
    }
    // With no icon held, the attempt count is left alone, so retries already under way go on.
    if (!m_bTrayIconAdded) return;
    m_bTrayIconAdded = false;
    // Not asked again on a clock: the view tells when a host comes.
    m_nTrayAddAttempts = kTrayAddAttempts;
    // A window hidden in the tray that went away is put where it can be reached.
    if (!m_view.IsWindowOnScreen()) m_view.ShowWindow(SW_SHOWMINIMIZED);
}

// Keeps the icon and its tip current. A shell that cannot take the icon yet (a
// tray host that starts late) is asked again about once a second, for a while.
void CKalvorethDlg::RefreshTrayIcon() {
    if (!m_bTrayIconAdded) {
        // A count of zero means that no first attempt was made yet; this method only repeats one,
        // it never starts it.
        if (m_nTrayAddAttempts > 0 && m_nTrayAddAttempts < kTrayAddAttempts && TrayAddRetryDue(m_platform.Now()))
            TryAddTrayIcon();
        return;
    }
    // Comes before the early return below, because the menu can change while icon and tip stay the
    // same.
    RefreshTrayMenu();
    const int icon = TrayIconId();
    std::string tip = TrayTip();
    if (icon == m_nTrayIconSent && tip == m_strTrayTipSent) return;
    // If all three requests are refused, the remembered values stay old, so the next call finds
    // the difference and tries again.
    for (int i = 0; i < kTrayModifyAttempts; ++i) {
        if (m_view.TrayModify(icon, tip)) {
            m_nTrayIconSent = icon;
            m_strTrayTipSent = std::move(tip);
            break;
        }
    }
}

// The result selects a case of TrayPopupItems: 2 while unarmed, 1 for the left button, and 3 or 0
// for the right one, depending on whether a switch-time run is still awaited.
int CKalvorethDlg::ChooseTrayPopup(bool rightButton) {
    if (!m_bArmed) return 2;
    if (!rightButton) return 1;
    const int edit = m_nEditHour * 60 + m_nEditMinute;
    const int now = Local(m_platform.Now()).MinuteOfDay();
    const int sw = m_nSwitchHour * 60 + m_nSwitchMinute;
    // Both distances are counted from the edit time, so the test holds across midnight. With the
    // edit at 23:00 and the switch at 5:00, 2:00 gives 180 <= 360 and still waits; 6:00 gives 420
    // and does not.
    const bool waitingForSwitch = m_bStartupRegistered && m_bAfterSwitchTime &&
                                  m_nStartupMode == STARTUP_MODE_WAIT_SWITCH && m_bSwitchRunPending &&
                                  !m_bStartupLinkOff && MinutesAround(now, edit) <= MinutesAround(sw, edit);
    return waitingForSwitch ? 3 : 0;
}

std::vector<MenuItem> CKalvorethDlg::TrayPopupItems(int popup) {
    // The labels name what choosing the item will do, not the present state.
    const char* timed = m_nTimedLaunchState != 2 ? "時間指定起動させない" : "時間指定起動させる";
    const char* wait = m_bStartupWait ? "起動待機させない" : "起動待機させる";
    switch (popup) {
    case 0: return {{ID_SPECIFY_TIME, "時間の指定"}, {ID_TOGGLE_TIMED_LAUNCH, timed}, {ID_QUIT, "終了"}};
    case 1:
        return {{ID_OPEN_LINK_FILE_MENU, "link_path.txtを開く"},
                {ID_REPLACE_LINK_FILE_MENU, "link_path.txtを入れ替える"},
                {ID_LAUNCH_MENU, "LAUNCH"},
                {ID_PLUS_30M, "+30m"}};
    case 3:
        return {{ID_SPECIFY_TIME, "時間の指定"},
                {ID_TOGGLE_TIMED_LAUNCH, timed},
                {ID_TOGGLE_STARTUP_WAIT, wait},
                {ID_QUIT, "終了"}};
    default: return {{ID_QUIT, "終了"}};
    }
}

void CKalvorethDlg::OnTrayNotify(int mouseMessage) {
    // Runs for every message, not just clicks, so a hover also gets a current tip.
    RefreshTrayIcon();
    if (mouseMessage != kWmLButtonDown && mouseMessage != kWmRButtonDown) return;
    const Point at = m_view.CursorPos();
    const auto items = TrayPopupItems(ChooseTrayPopup(mouseMessage == kWmRButtonDown));
    // On Windows, a notification icon's menu does not close on a click elsewhere unless its window
    // is in the foreground.
    m_view.SetForeground();
    if (const int id = m_view.TrackPopupMenu(items, at)) OnCommand(id);
}

// Each two-state setting shows just the command for the state it is not in. An unlisted control
// gets an empty list.
std::vector<MenuItem> CKalvorethDlg::ContextMenuItems(int control) {
    switch (control) {
    case IDC_SETTIME_RADIO:
        return {{ID_SET_TO_NOW, "現在の時刻に設定する"},
                {ID_RESET_SET_TIME, "リセット"},
                m_bAutoExtend ? MenuItem{ID_AUTO_EXTEND_OFF, "自動延長機能を無効にする"}
                              : MenuItem{ID_AUTO_EXTEND_ON, "自動延長機能を有効にする"}};
    case IDC_LINK: {
        std::vector<MenuItem> items{m_bLinkMode ? MenuItem{ID_SET_LAUNCH_MODE, "LAUNCHにする"}
                                                : MenuItem{ID_SET_LINK_MODE, "LINKにする"},
                                    {ID_OPEN_LINK_FILE, "link_path.txtを開く"},
                                    {ID_REPLACE_LINK_FILE, "link_path.txtを入れ替える"}};
        if (m_bLinkMode) items.push_back({ID_LAUNCH, "LAUNCH"});
        return items;
    }
    case IDC_STARTUP:
        return {m_bAfterSwitchTime ? MenuItem{ID_ALWAYS_ON, "常時機能させる"}
                                   : MenuItem{ID_AFTER_SWITCH_TIME, "切替時刻後に機能させる"},
                {ID_TIME_SETTINGS, "各種時間の設定"},
                m_bStartupLinkOff ? MenuItem{ID_STARTUP_LINK_ON, "LINKを機能させる"}
                                  : MenuItem{ID_STARTUP_LINK_OFF, "LINKを機能させない"},
                m_bStartupWait ? MenuItem{ID_STARTUP_WAIT_OFF, "起動待機させない"}
                               : MenuItem{ID_STARTUP_WAIT_ON, "起動待機させる"}};
    case IDC_SET: return {{ID_SHUTDOWN_MODE, "シャットダウン"}, {ID_HIBERNATE_MODE, "休止状態"}};
    default: return {};
    }
}

void CKalvorethDlg::OnContextMenu() {
    const Point at = m_view.CursorPos();
    for (int control : {IDC_SETTIME_RADIO, IDC_LINK, IDC_STARTUP, IDC_SET}) {
        // The first control under the pointer decides; the loop ends there even when nothing is
        // chosen.
        if (!m_view.ControlScreenRect(control).Contains(at)) continue;
        if (const int id = m_view.TrackPopupMenu(ContextMenuItems(control), at)) OnCommand(id);
        return;
    }
}

void CKalvorethDlg::OnPowerBroadcast(int event) {
    if (event == PBT_SUSPEND || event == PBT_STANDBY) {
        // Stopping also clears m_timeMinuteDue, so BeforeEvent runs no overdue tick until ticking
        // starts again.
        StopTicking();
        if (!m_szCloseTarget.empty() && m_nTimedLaunchState != 2) CloseProgramsNamed(m_szCloseTarget);
        return;
    }
    if (event != PBT_RESUME_SUSPEND && event != PBT_RESUME_STANDBY) return;
    m_timeNow = m_platform.Now();
    if (m_bArmed) {
        SettingsFile::Image f;
        if (!SettingsFile::Read(SettingsPath(), f)) {
            ReportSettingsOpenFailed();
            return;
        }
        using S = SettingsFile;
        // A key absent from the file leaves the current value in place.
        if (f.Has(S::kPowerOffKind)) m_nPowerOffKind = SettingValue(f, S::kPowerOffKind);
        if (f.Has(S::kCountdownChoice)) m_nCountdownChoice = SettingValue(f, S::kCountdownChoice);
        if (f.Has(S::kStartupWait)) m_bStartupWait = SettingValue(f, S::kStartupWait);
        m_nSetHour = m_nSavedSetHour;
        m_nSetMinute = m_nSavedSetMinute;
        const int set = m_nSetHour * 60 + m_nSetMinute;
        // Both times are measured from the set time. With set 23:00 and non-start 6:00, a resume
        // at 2:00 compares 180 < 420 and gives 1; at 7:00 it is 480, giving 0.
        m_bBeforeNonStart = MinutesAround(Local(m_timeNow).MinuteOfDay(), set) <
                                    MinutesAround(m_nNonStartHour * 60 + m_nNonStartMinute, set)
                                ? 1
                                : 0;
        RefreshDisplay();
    }
    // Set before ticking restarts, so the first tick already sees the resume. The pending flag
    // also keeps MinuteUnneeded from letting minute ticks pass.
    m_bResumeRun = m_bResumed = m_bStartupPending = 1;
    StartTicking();
}

}  // namespace kal
