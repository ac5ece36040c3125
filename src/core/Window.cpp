// Showing, moving, placing and closing the main window.
#include "KalvorethDlg.h"

namespace kal {

namespace {
constexpr int kWidth = 246;
constexpr int kHeight = 258;
}  // namespace

// Half the desktop less half the window: on a 1024 x 768 desktop that is 512 - 123 = 389 and 384 -
// 129 = 255.
Point CKalvorethDlg::CentredPosition() {
    const Rect desk = m_view.DesktopRect();
    return {desk.Width() / 2 - kWidth / 2, desk.Height() / 2 - kHeight / 2};
}

// A fresh settings file marks a position that was never saved with the close
// time 2011-01-01 00:00:00 local time; but the file may have been made on a
// machine in another time zone (a zip unpacked in Japan, made elsewhere). The
// mark is that midnight in any zone: UTC+14 to UTC-12, a whole quarter hour
// away from midnight UTC. A close time the program saves is the time of a
// real close, never one of these.
bool CKalvorethDlg::PositionNeverSaved() {
    constexpr Time kNewYear2011Utc = 1293840000;
    if (m_timeClosed == m_platform.FromLocal({2011, 1, 1, 0, 0, 0})) return true;
    const Time away = m_timeClosed - kNewYear2011Utc;
    return away >= -14 * 3600 && away <= 14 * 3600 && away % 900 == 0;
}

void CKalvorethDlg::OnSysCommand(int id) {
    // Windows keeps the low four bits of a system command for itself, so they are masked off
    // before comparing.
    if ((id & ~0xF) == ID_ABOUT) m_view.DoAboutDlg();
}

void CKalvorethDlg::OnMove() {
    m_bMovedSinceDblClk = 1;
    // While minimised or armed the last recorded place stands, and that is the one OnClose saves.
    if (!m_view.IsMinimized() && !m_bArmed) m_ptWindow = m_view.WindowPos();
}

void CKalvorethDlg::OnLButtonDblClk() {
    const Point cur = m_view.WindowPos();
    m_ptWindow = CentredPosition();
    if (m_ptWindow == cur && !m_bMovedSinceDblClk && !PositionNeverSaved()) {
        SettingsFile::Image f;
        if (!SettingsFile::Read(SettingsPath(), f)) ReportSettingsOpenFailed();
        else if (f.Has(SettingsFile::kWindowY) && SettingInRange(SettingsFile::kWindowX, f.Int(SettingsFile::kWindowX)) &&
                 SettingInRange(SettingsFile::kWindowY, f.Int(SettingsFile::kWindowY)))
            m_ptWindow = {f.Int(SettingsFile::kWindowX), f.Int(SettingsFile::kWindowY)};
    }
    m_view.MoveWindow(m_ptWindow.x, m_ptWindow.y, kWidth, kHeight);
    m_bMovedSinceDblClk = 0;
}

void CKalvorethDlg::OnSpecifyTime() {
    m_bQuitPromptShown = 0;
    m_bExtendPromptShown = 0;
    // Must precede the move below, since OnMove records no position while armed.
    m_bArmed = 0;
    m_view.ShowWindow(SW_SHOWNORMAL);
    m_ptWindow = m_view.WindowPos();
    m_view.MoveWindow(m_ptWindow.x, m_ptWindow.y, kWidth, kHeight);
}

void CKalvorethDlg::OnQuit() {
    // Set before OnClose, which then leaves the choices and the set time out of what it writes.
    m_bClosingByCommand = 1;
    m_view.ShowWindow(SW_SHOWNORMAL);
    OnClose();
    m_view.PostQuit(0);
}

void CKalvorethDlg::OnClose() {
    const Rect desk = m_view.DesktopRect();
    if (!desk.Contains(m_ptWindow) && !desk.Contains({m_ptWindow.x + kWidth - 1, m_ptWindow.y + kHeight - 1}))
        m_ptWindow = CentredPosition();
    // A fresh settings file holds a placeholder position, marked by its close time.
    const bool positionNeverSaved = PositionNeverSaved();
    m_timeClosed = m_platform.Now();
    m_nUptimeAtClose = static_cast<int>(m_platform.UptimeMs() / 1000);

    using S = SettingsFile;
    if (!m_bClosingByCommand) {
        if (m_nPowerOffKind == 1) {
            if (CheckTimeEdits()) {
                UpdateData(true);
                m_nSavedSetHour = m_nEditHour;
                m_nSavedSetMinute = m_nEditMinute;
            } else {
                m_nSavedSetHour = m_nSavedSetMinute = 0;
            }
        }
        SettingsWrite({{S::kPowerOffKind, m_nPowerOffKind},
                       {S::kCountdownChoice, m_nCountdownChoice},
                       {S::kSavedSetHour, m_nSavedSetHour},
                       {S::kSavedSetMinute, m_nSavedSetMinute},
                       {S::kTimeClosed, m_timeClosed},
                       {S::kUptimeAtClose, m_nUptimeAtClose},
                       {S::kStartupWait, m_bStartupWait},
                       {S::kWindowX, m_ptWindow.x},
                       {S::kWindowY, m_ptWindow.y}});
    } else if (positionNeverSaved) {
        // Once the close time is saved the placeholder would pass for a saved
        // position at the next start: the window's place is saved with it.
        SettingsWrite({{S::kTimeClosed, m_timeClosed},
                       {S::kUptimeAtClose, m_nUptimeAtClose},
                       {S::kWindowX, m_ptWindow.x},
                       {S::kWindowY, m_ptWindow.y}});
    } else {
        SettingsWrite({{S::kTimeClosed, m_timeClosed}, {S::kUptimeAtClose, m_nUptimeAtClose}});
    }

    // A shell that never took the icon, or lost it, refuses the removal for good.
    if (m_bTrayIconAdded) {
        for (int i = 0; i < 3 && !m_view.TrayDelete(); ++i) {
        }
        m_bTrayIconAdded = false;
    }
    StopTicking();
    m_view.EndDialog();
}

void CKalvorethDlg::OnDestroy() { HoldTimedTables(false); }

}  // namespace kal
