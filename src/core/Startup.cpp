// Program start: the single-instance lock, the window initialisation and the
// detection of a start together with the PC.
#include "KalvorethDlg.h"

#include <cctype>

namespace kal {

std::string CKalvorethDlg::InstanceLockName(const std::string& modulePath, bool namesIgnoreCase) {
    std::string name = modulePath;
    for (char& c : name) {
        if (c == '\\') c = '/';
        else if (namesIgnoreCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

bool CKalvorethDlg::TakeInstanceLock(Platform& platform) {
    // File names ignore case where paths are written with backslashes
    // (Windows): there one program file has many spellings. Elsewhere two
    // spellings are two files, which run side by side.
    const bool namesIgnoreCase = platform.PathSeparator() == '\\';
    return platform.AcquireInstanceLock(InstanceLockName(platform.ModulePath(), namesIgnoreCase));
}

bool CKalvorethDlg::OnInitDialog() {
    HoldTimedTables(true);
    m_timeLastTimedLaunch = m_platform.Now();
    m_timeNow = m_timeLastTimedLaunch;
    m_nLastMinute = -1;
    m_szCloseTarget.clear();
    m_nUptimeMark = static_cast<int>(m_platform.UptimeMs() / 1000);
    m_nUptimeAtStart = m_nUptimeMark;

    m_bMovedSinceDblClk = m_bLinkButtonIdle = m_bSwitchRunPending = m_bSequenceReady = m_bStartupPending = 1;
    m_bClosingByCommand = m_bQuitPromptShown = m_bExtendPromptShown = m_bShowSwitchPlusCountdown = 0;
    m_bStartupLinkRun = m_bResumeRun = m_bResumed = m_bLinkFileOpened = m_bArmed = 0;
    m_bStartupRunning = m_bTimedLaunchBusy = 0;
    m_bExtendPromptEnabled = 1;
    m_bWmaxPosGiven = 0;

    m_bLinkListHasQuit = ListHasQuit() ? 1 : 0;
    m_nLastLaunchResult = 0;
    m_view.SetCaption(BaseName());
    m_view.SetSpinRange(IDC_HOUR_SPIN, 0, 23);
    m_view.SetSpinRange(IDC_MINUTE_SPIN, 0, 59);

    if (!LoadSettings()) {
        ReportSettingsOpenFailed();
        return true;
    }
    if (m_nTimedLaunchState == 2) HoldTimedTables(false);

    DetectStartupMode();

    if (PositionNeverSaved() || !m_bWindowPosValid) m_ptWindow = CentredPosition();
    m_view.MoveWindow(m_ptWindow.x, m_ptWindow.y, 246, 258);

    RefreshDisplay();
    SetAllCaptions();
    TryAddTrayIcon();
    m_view.AcceptDropFiles();
    StartTicking();
    return true;
}

// Needs the loaded settings and m_timeNow, so it runs after both are set. Times of day are
// compared relative to the saved set time, not by their plain clock values.
void CKalvorethDlg::DetectStartupMode() {
    const std::uint64_t u = m_platform.UptimeMs() / 1000;
    const int base = m_nSavedSetHour * 60 + m_nSavedSetMinute;
    const int dNonStart = MinutesAround(m_nNonStartHour * 60 + m_nNonStartMinute, base);
    const int dNow = MinutesAround(Local(m_timeNow).MinuteOfDay(), base);
    const int dSwitch = MinutesAround(m_nSwitchHour * 60 + m_nSwitchMinute, base);
    m_bBeforeNonStart = dNow < dNonStart ? 1 : 0;
    const bool pastSwitch = dNow > dSwitch || m_bBeforeNonStart;

    const std::string link = BaseName() + m_platform.ShortcutSuffix();
    const std::string desktopLink = m_platform.DesktopFolder() + m_platform.PathSeparator() + link;
    const std::string startupLink = m_platform.StartupFolder() + m_platform.PathSeparator() + link;
    const std::string desktopTarget = ResolveShortcut(desktopLink);
    const std::string startupTarget = ResolveShortcut(startupLink);

    // Both are moments of booting, now and at the last close. Closed at 1000 with uptime 400 gives
    // 600; started at 5000 with uptime 60 gives 4940, more than 10 s later, so the PC has booted
    // in between. The margin absorbs small clock differences.
    const Time bootNow = m_timeNow - static_cast<Time>(u);
    const Time bootAtClose = m_timeClosed - m_nUptimeAtClose;
    const bool withThePc = m_platform.FileExists(startupLink) && desktopTarget == startupTarget &&
                           m_bStartupRegistered && bootNow > bootAtClose + 10 && u < 500;
    if (!withThePc) {
        m_nStartupMode = STARTUP_MODE_NONE;
        return;
    }
    // With the after-switch option on and the switch time still ahead, the list is left for the
    // tick to run at that minute.
    if (pastSwitch || !m_bAfterSwitchTime)
        m_nStartupMode = m_bStartupLinkOff ? STARTUP_MODE_NO_RUN : STARTUP_MODE_RUN;
    else
        m_nStartupMode = STARTUP_MODE_WAIT_SWITCH;
    // Only a start with the PC arms here; otherwise the flag keeps the 0 from OnInitDialog and the
    // tick skips the deadline.
    m_bArmed = 1;
}

}  // namespace kal
