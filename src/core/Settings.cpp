// Loading settings.txt at start and the partial re-reads.
#include "KalvorethDlg.h"

namespace kal {

bool CKalvorethDlg::LoadSettings() {
    SettingsFile::Image f;
    if (!SettingsFile::Read(SettingsPath(), f)) return false;

    // A file shorter than 92 bytes leaves the fields it does not reach as they were.
    auto take = [&f](int offset, int& field) {
        if (f.Has(offset)) field = f.Int(offset);
    };
    using S = SettingsFile;
    take(S::kPowerOffKind, m_nPowerOffKind);
    take(S::kCountdownChoice, m_nCountdownChoice);
    take(S::kAutoExtend, m_bAutoExtend);
    take(S::kSavedSetHour, m_nSavedSetHour);
    take(S::kSavedSetMinute, m_nSavedSetMinute);
    m_nSetHour = m_nSavedSetHour;
    m_nSetMinute = m_nSavedSetMinute;
    take(S::kLinkMode, m_bLinkMode);
    take(S::kStartupRegistered, m_bStartupRegistered);
    // The close time is a 32-bit field; read unsigned it lasts until 2106.
    if (f.Has(S::kTimeClosed)) m_timeClosed = static_cast<Time>(f.UInt(S::kTimeClosed));
    take(S::kUptimeAtClose, m_nUptimeAtClose);
    take(S::kAfterSwitchTime, m_bAfterSwitchTime);
    take(S::kSwitchHour, m_nSwitchHour);
    take(S::kSwitchMinute, m_nSwitchMinute);
    take(S::kNonStartHour, m_nNonStartHour);
    take(S::kNonStartMinute, m_nNonStartMinute);
    take(S::kStartupLinkOff, m_bStartupLinkOff);
    take(S::kStartupWait, m_bStartupWait);
    take(S::kTimedLaunchState, m_nTimedLaunchState);
    take(S::kWaitStartupSetting, m_nWaitStartupSetting);
    take(S::kWaitResumeSetting, m_nWaitResumeSetting);
    take(S::kWaitNormalSetting, m_nWaitNormalSetting);
    m_nWaitStartupSec = m_nWaitStartupSetting / 1000;
    m_nWaitStartupSleep = m_nWaitStartupSetting % 1000;
    m_nWaitResumeSec = m_nWaitResumeSetting / 1000;
    m_nWaitResumeSleep = m_nWaitResumeSetting % 1000;
    m_nWaitNormalSec = m_nWaitNormalSetting;
    take(S::kShutdownMode, m_bShutdownMode);
    m_bShutdownModeSaved = m_bShutdownMode;
    // The window position is one 8-byte block.
    if (f.Has(S::kWindowY)) m_ptWindow = {f.Int(S::kWindowX), f.Int(S::kWindowY)};
    return true;
}

}  // namespace kal
