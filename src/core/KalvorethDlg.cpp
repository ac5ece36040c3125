// The main window object: construction, data exchange with the controls,
// the command map and small shared helpers.
#include "KalvorethDlg.h"

#include <cctype>
#include <climits>

namespace kal {

int MinutesAround(int a, int b) {
    int d = a - b;
    // One correction is enough while both arguments lie in 0..1439: 5 - 1435 is -1430, which
    // becomes 10. The order of the arguments matters, as swapping them gives 1430.
    if (d < 0) d += 1440;
    return d;
}

// The folder is taken from the parameter and not from m_platform: members are initialised in the
// order of their declaration, and m_strDataDir is declared before m_platform, which is still
// unbound at that point.
CKalvorethDlg::CKalvorethDlg(Platform& platform, View& view)
    : m_strDataDir(ProgramFolder(platform)), m_platform(platform), m_view(view) {}

namespace {

// Where the folder part of the program's path ends: at its last separator, and on
// a system of '\\' paths also at a '/', which such systems take as well.
std::size_t FolderEnd(Platform& platform, const std::string& path) {
    const char sep = platform.PathSeparator();
    return sep == '\\' ? path.find_last_of("\\/") : path.find_last_of(sep);
}

}  // namespace

std::string CKalvorethDlg::ProgramFolder(Platform& platform) {
    const std::string path = platform.ModulePath();
    const std::size_t cut = FolderEnd(platform, path);
    // A path without a separator gives an empty folder, which DataPath answers with the bare file
    // name.
    if (cut == std::string::npos) return {};
    // A program in the root folder keeps the separator: "/" and "C:\\" name folders,
    // "" and "C:" do not.
    return path.substr(0, cut == 0 || (cut > 0 && path[cut - 1] == ':') ? cut + 1 : cut);
}

CKalvorethDlg::~CKalvorethDlg() = default;

namespace {

// Integer text as the dialog data exchange accepts it: optional blanks, an
// optional sign, digits, optional blanks.
bool ParseInt(const std::string& text, int& out) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t digitsFrom = i;
    long long value = 0;
    // The cast matters because isdigit is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        // Lets 2147483648 through because "-2147483648" is a valid int; without the minus sign the
        // range check further down refuses it. Stopping here also keeps a long run of digits from
        // overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
        ++i;
    }
    // Blank text or a lone sign has no digits and is refused, leaving out untouched.
    if (i == digitsFrom) return false;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Anything left after the trailing blanks, as in "12a" or "1 2", makes the whole text invalid.
    if (i != n) return false;
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

// False copies the fields to the controls, true copies the controls to the fields. Callers that
// change a field must pass false before the window shows it, and reading with true replaces
// whatever the fields held.
bool CKalvorethDlg::UpdateData(bool bSaveAndValidate) {
    if (!bSaveAndValidate) {
        m_view.SetItemText(IDC_HOUR_EDIT, std::to_string(m_nEditHour));
        m_view.SetItemText(IDC_MINUTE_EDIT, std::to_string(m_nEditMinute));
        m_view.SetRadioIndex(m_nPowerOffKind);
        m_view.SetCheck(IDC_STARTUP, m_bStartupRegistered != 0);
        return true;
    }
    int value = 0;
    if (!ParseInt(m_view.GetItemText(IDC_HOUR_EDIT), value)) {
        m_view.MessageBox(text::kEnterInteger, MB_OK);
        return false;
    }
    // Stored before the minute is checked, so a bad minute returns false with the new hour already
    // taken while the minute, the radio choice and the startup check keep their old values.
    m_nEditHour = value;
    if (!ParseInt(m_view.GetItemText(IDC_MINUTE_EDIT), value)) {
        m_view.MessageBox(text::kEnterInteger, MB_OK);
        return false;
    }
    m_nEditMinute = value;
    m_nPowerOffKind = m_view.GetRadioIndex();
    m_bStartupRegistered = m_view.GetCheck(IDC_STARTUP) ? 1 : 0;
    return true;
}

void CKalvorethDlg::OnCommand(int id) {
    switch (id) {
    case IDC_COUNTDOWN_RADIO: OnCountdownRadio(); break;
    case IDC_30M: OnCountdown30m(); break;
    case IDC_1H: OnCountdown1h(); break;
    case IDC_1H30M: OnCountdown1h30m(); break;
    case IDC_SETTIME_RADIO: OnSetTimeRadio(); break;
    // The SET button asks before powering off at once, as the other arming paths that
    // start from a user's action do.
    case IDC_SET: OnSet(true); break;
    case IDC_LINK: OnLinkButton(); break;
    case IDC_STARTUP: OnCheckStartup(); break;
    case ID_SET_TO_NOW: OnSetToNow(); break;
    case ID_RESET_SET_TIME: OnResetSetTime(); break;
    case ID_AUTO_EXTEND_ON: OnAutoExtendOn(); break;
    case ID_AUTO_EXTEND_OFF: OnAutoExtendOff(); break;
    case ID_SHUTDOWN_MODE: OnShutdownMode(); break;
    case ID_HIBERNATE_MODE: OnHibernateMode(); break;
    case ID_PLUS_30M: OnPlus30m(); break;
    case ID_SPECIFY_TIME: OnSpecifyTime(); break;
    case ID_QUIT: OnQuit(); break;
    case ID_ABOUT: OnSysCommand(ID_ABOUT); break;
    case ID_LAUNCH: OnLaunch(); break;
    case ID_LAUNCH_MENU: OnLaunchMenu(); break;
    case ID_TOGGLE_TIMED_LAUNCH: OnToggleTimedLaunch(); break;
    case ID_STARTUP_LINK_OFF: OnStartupLinkOff(); break;
    case ID_STARTUP_LINK_ON: OnStartupLinkOn(); break;
    case ID_SET_LAUNCH_MODE: OnSetLaunchMode(); break;
    case ID_SET_LINK_MODE: OnSetLinkMode(); break;
    case ID_OPEN_LINK_FILE:
    case ID_OPEN_LINK_FILE_MENU: OpenLinkFile(true); break;
    case ID_REPLACE_LINK_FILE:
    case ID_REPLACE_LINK_FILE_MENU: ReplaceLinkFile(); break;
    case ID_AFTER_SWITCH_TIME: OnAfterSwitchTime(); break;
    case ID_ALWAYS_ON: OnAlwaysOn(); break;
    case ID_TIME_SETTINGS: OnTimeSettings(); break;
    case ID_STARTUP_WAIT_OFF: OnStartupWaitOff(); break;
    case ID_STARTUP_WAIT_ON: OnStartupWaitOn(); break;
    case ID_TOGGLE_STARTUP_WAIT: OnToggleStartupWait(); break;
    // An id without a case is ignored silently, so a new command does nothing until it is listed
    // here.
    default: break;
    }
}

LocalTime CKalvorethDlg::Local(Time t) {
    for (const LocalCache& c : m_localCache)
        if (c.valid && c.t == t) return c.lt;
    // A miss moves the newest answer to the second slot and drops the older one. Two times asked
    // for in turn therefore both stay cached, while a third evicts one of them.
    m_localCache[1] = m_localCache[0];
    m_localCache[0] = {t, m_platform.ToLocal(t), true};
    return m_localCache[0].lt;
}

Time CKalvorethDlg::FromLocal(const LocalTime& lt) {
    // Only the six fields from year to second form the key; a difference in any other field of lt
    // would still return the remembered time.
    const LocalTime& c = m_fromLocalCache.lt;
    if (!m_fromLocalCache.valid || c.year != lt.year || c.month != lt.month || c.day != lt.day || c.hour != lt.hour ||
        c.minute != lt.minute || c.second != lt.second)
        m_fromLocalCache = {m_platform.FromLocal(lt), lt, true};
    return m_fromLocalCache.t;
}

std::string CKalvorethDlg::BaseName() {
    const std::string path = m_platform.ModulePath();
    std::size_t start = FolderEnd(m_platform, path);
    // Without a separator the name starts at 0, otherwise just behind the separator.
    start = start == std::string::npos ? 0 : start + 1;
    std::string name = path.substr(start);
    const std::size_t dot = name.find_last_of('.');
    // Cuts only the last extension, so "a.b.exe" becomes "a.b". A name whose only dot comes first,
    // such as ".abc", is kept whole, as cutting there would leave nothing.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string CKalvorethDlg::DataPath(const char* name) const {
    if (m_strDataDir.empty()) return name;
    std::string path = m_strDataDir;
    const char sep = m_platform.PathSeparator();
    // A root folder such as "C:\\" already ends in a separator and must not get a second one; '/'
    // is accepted whatever the platform's own separator is.
    if (path.back() != sep && path.back() != '/') path += sep;
    return path + name;
}

std::string CKalvorethDlg::SettingsPath() const { return DataPath("settings.txt"); }

void CKalvorethDlg::ReportSettingsOpenFailed() { m_view.MessageBox(text::kSettingsOpenFailed, MB_OK | MB_SETFOREGROUND); }

bool CKalvorethDlg::SettingsWrite(std::initializer_list<SettingsFile::Field> fields) {
    if (SettingsFile::Write(SettingsPath(), fields)) return true;
    ReportSettingsOpenFailed();
    return false;
}

void CKalvorethDlg::HoldTimedTables(bool hold) {
    // Holding a table that is already held keeps its entries, so this call never clears a loaded
    // list.
    if (hold && !m_pTimedTables) {
        m_pTimedTables = std::make_unique<TimedTables>();
    } else if (!hold) {
        m_pTimedTables.reset();
        // Count and index go back to 0 together with the table, because TimedSeconds and
        // TimedCommented dereference the pointer unchecked and an old index would suggest that
        // entries still exist.
        m_nTimedCount = 0;
        m_nTimedIndex = 0;
    }
}

void CKalvorethDlg::SendToTray() {
    if (!m_bTrayIconAdded) {
        // Without a tray icon a hidden window could not be brought back: keep it
        // reachable on the task bar instead.
        m_view.ShowWindow(SW_SHOWMINIMIZED);
        return;
    }
    // Minimises before each attempt to hide, and stops at the first hide that reports true or
    // after ten rounds.
    for (int i = 0; i < 10; ++i) {
        m_view.ShowWindow(SW_SHOWMINIMIZED);
        if (m_view.ShowWindow(SW_HIDE)) break;
    }
}

}  // namespace kal
