// The switch time, the non-start time and whether the start-up run waits for
// the switch time.
#include "KalvorethDlg.h"
#include "ListTools.h"

namespace kal {

// NextTickMoment watches for the switch minute only while this flag is set, and ChooseTrayPopup
// offers popup 3 only then.
void CKalvorethDlg::OnAfterSwitchTime() {
    m_bAfterSwitchTime = 1;
    SettingsWrite({{SettingsFile::kAfterSwitchTime, m_bAfterSwitchTime}});
}

void CKalvorethDlg::OnAlwaysOn() {
    m_bAfterSwitchTime = 0;
    SettingsWrite({{SettingsFile::kAfterSwitchTime, m_bAfterSwitchTime}});
}

// The accept callback parses into four locals, so a cancelled dialog leaves the members and the
// settings file as they were. A false from it keeps the dialog open.
void CKalvorethDlg::OnTimeSettings() {
    int sh = m_nSwitchHour, sm = m_nSwitchMinute, nh = m_nNonStartHour, nm = m_nNonStartMinute;
    const TimeSettingsFields initial{std::to_string(sh), std::to_string(sm), std::to_string(nh), std::to_string(nm)};
    const int result = m_view.DoTimeSettingsDlg(initial, [&](const TimeSettingsFields& f) {
        if (listtools::ValidateTime(f.switchHour, f.switchMinute, sh, sm) &&
            listtools::ValidateTime(f.nonStartHour, f.nonStartMinute, nh, nm))
            return true;
        m_view.MessageBox(listtools::kInvalidValue, MB_OK | MB_SETFOREGROUND);
        return false;
    });
    if (result != IDOK) return;
    // NextTickMoment asks for a tick at the switch minute only while this flag is set, so a new
    // switch time counts even if the flag had been cleared.
    m_bSwitchRunPending = 1;
    m_nSwitchHour = sh;
    m_nSwitchMinute = sm;
    m_nNonStartHour = nh;
    m_nNonStartMinute = nm;
    using S = SettingsFile;
    SettingsWrite({{S::kSwitchHour, sh}, {S::kSwitchMinute, sm}, {S::kNonStartHour, nh}, {S::kNonStartMinute, nm}});
}

}  // namespace kal
