// Loading settings.txt at start and the partial re-reads.
#include "KalvorethDlg.h"

#include <cstdint>

namespace kal {

namespace {

using S = SettingsFile;

// What each field may hold. A value outside is taken as a fresh file has it,
// except for the waits, which are numbers of seconds with a limit: they are
// clamped into it.
struct FieldRule {
    int offset;
    std::int32_t lo, hi;
    std::int32_t fresh;
    bool clamp;
};
constexpr FieldRule kRules[] = {
    {S::kPowerOffKind, 0, 1, 0, false},
    {S::kCountdownChoice, 0, 2, 0, false},
    {S::kAutoExtend, 0, 1, 0, false},
    {S::kSavedSetHour, 0, 23, 0, false},
    {S::kSavedSetMinute, 0, 59, 0, false},
    {S::kLinkMode, 0, 1, 1, false},
    {S::kStartupRegistered, 0, 1, 0, false},
    {S::kUptimeAtClose, 0, INT32_MAX, 0, false},
    {S::kAfterSwitchTime, 0, 1, 0, false},
    {S::kSwitchHour, 0, 23, 12, false},
    {S::kSwitchMinute, 0, 59, 0, false},
    {S::kNonStartHour, 0, 23, 5, false},
    {S::kNonStartMinute, 0, 59, 0, false},
    {S::kStartupLinkOff, 0, 1, 0, false},
    {S::kStartupWait, 0, 1, 0, false},
    {S::kTimedLaunchState, 0, 2, 0, false},
    {S::kWaitStartupSetting, 0, 999999, 0, true},  // two waits of 0..999 s: first × 1000 + second
    {S::kWaitResumeSetting, 0, 999999, 0, true},
    {S::kWaitNormalSetting, 0, 999, 0, true},
    {S::kShutdownMode, 0, 1, 1, false},
    // A window position is a screen coordinate as window systems keep them (16 bits).
    {S::kWindowX, -32768, 32767, 0, false},
    {S::kWindowY, -32768, 32767, 0, false},
};

}  // namespace

bool CKalvorethDlg::SettingInRange(int offset, std::int32_t value) {
    for (const FieldRule& r : kRules)
        if (r.offset == offset) return value >= r.lo && value <= r.hi;
    return true;
}

std::int32_t CKalvorethDlg::SettingValue(const SettingsFile::Image& f, int offset) {
    // The auto-extend switch is written as one byte: the other three are not its own.
    const std::int32_t value = offset == S::kAutoExtend ? f.bytes[offset] : f.Int(offset);
    for (const FieldRule& r : kRules) {
        if (r.offset != offset || (value >= r.lo && value <= r.hi)) continue;
        if (!r.clamp) return r.fresh;
        return value < r.lo ? r.lo : r.hi;
    }
    return value;
}

bool CKalvorethDlg::LoadSettings() {
    SettingsFile::Image f;
    if (!SettingsFile::Read(SettingsPath(), f)) return false;

    // A file shorter than 92 bytes leaves the fields it does not reach as they were.
    auto take = [&f](int offset, int& field) {
        if (f.Has(offset)) field = SettingValue(f, offset);
    };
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
    // The window position is one 8-byte block; a position off any screen is taken as
    // never saved: the window is centred.
    if (f.Has(S::kWindowY)) {
        m_ptWindow = {f.Int(S::kWindowX), f.Int(S::kWindowY)};
        m_bWindowPosValid = SettingInRange(S::kWindowX, m_ptWindow.x) && SettingInRange(S::kWindowY, m_ptWindow.y);
    }
    return true;
}

}  // namespace kal
