// settings.txt at byte level: what the load takes, what each writer touches,
// and that the file is never created.
#include "Fixture.h"

#include <cstdint>
#include <iterator>
#include <random>

namespace kal {
namespace {

using S = SettingsFile;

class SettingsTest : public ProgramTest {};

TEST_F(SettingsTest, LoadTakesEveryFieldAndDerivesTheWaits) {
    // The two long waits hold milliseconds and are split into whole seconds and a remainder: 30005
    // gives 30 s and 5 ms, 999 gives 0 s and 999 ms. The normal wait is already in seconds, so 12
    // stays 12. The close time of 1000 matters too: without one, the window position in the file
    // would be ignored and the window centred.
    WriteSettings({{S::kPowerOffKind, 1}, {S::kCountdownChoice, 2}, {S::kAutoExtend, 1}, {S::kSavedSetHour, 7},
                   {S::kSavedSetMinute, 5}, {S::kLinkMode, 0}, {S::kTimedLaunchState, 1},
                   {S::kWaitStartupSetting, 30005}, {S::kWaitResumeSetting, 999}, {S::kWaitNormalSetting, 12},
                   {S::kShutdownMode, 0}, {S::kWindowX, 11}, {S::kWindowY, 22}, {S::kTimeClosed, 1000}});
    Start();
    EXPECT_EQ(dlg->m_nPowerOffKind, 1);
    EXPECT_EQ(dlg->m_nCountdownChoice, 2);
    EXPECT_EQ(dlg->m_spanCountdown, 90 * 60);
    EXPECT_EQ(dlg->m_bAutoExtend, 1);
    EXPECT_EQ(dlg->m_nSetHour, 7);
    EXPECT_EQ(dlg->m_nSetMinute, 5);
    EXPECT_EQ(dlg->m_nWaitStartupSec, 30);
    EXPECT_EQ(dlg->m_nWaitStartupSleep, 5);
    EXPECT_EQ(dlg->m_nWaitResumeSec, 0);
    EXPECT_EQ(dlg->m_nWaitResumeSleep, 999);
    EXPECT_EQ(dlg->m_nWaitNormalSec, 12);
    EXPECT_EQ(dlg->m_bShutdownModeSaved, 0);
    EXPECT_EQ(dlg->m_ptWindow, (Point{11, 22}));
    EXPECT_EQ(view.pos, (Point{11, 22}));
    EXPECT_EQ(view.size, (Point{246, 258}));
}

TEST_F(SettingsTest, ShortFileLeavesLaterFieldsAsTheyWere) {
    // 30 bytes: the fields up to offset 24 are there, the close time at 28 is cut.
    dir.Write("settings.txt", SettingsBytes({{S::kCountdownChoice, 1}, {S::kTimeClosed, 0x7FFF}}).substr(0, 30));
    // Both members are set before the load, so finding them unchanged afterwards shows that it
    // skipped them. The file still holds the first two bytes of the close time, ff 7f, so a load
    // that took part of a field would show up here as well.
    dlg->m_timeClosed = 1234;
    dlg->m_nSwitchHour = 9;
    Start();
    EXPECT_EQ(dlg->m_nCountdownChoice, 1);
    EXPECT_EQ(dlg->m_timeClosed, 1234);
    EXPECT_EQ(dlg->m_nSwitchHour, 9);
}

TEST_F(SettingsTest, CloseTimeIsReadUnsignedSoItOutlives2038) {
    // As a signed 32-bit number this value is negative, and widening it directly would give a time
    // before 1970. Read as unsigned it is 2415919104, past the signed limit of 2147483647.
    WriteSettings({{S::kTimeClosed, static_cast<std::int32_t>(0x90000000u)}});
    Start();
    EXPECT_EQ(dlg->m_timeClosed, static_cast<Time>(0x90000000u));
}

TEST_F(SettingsTest, AutoExtendWritesOneByteOnly) {
    // The low byte comes first in the file, so offset 8 holds 00 03 02 01. The three upper bytes
    // are there to be noticed: a writer that stored a whole four-byte integer would clear them,
    // and the comparison of the full file would fail.
    WriteSettings({{S::kAutoExtend, 0x01020300}});
    Start();
    const std::string before = dir.Read("settings.txt");
    dlg->OnCommand(ID_AUTO_EXTEND_ON);
    std::string expected = before;
    expected[8] = 1;
    EXPECT_EQ(dir.Read("settings.txt"), expected);
    dlg->OnCommand(ID_AUTO_EXTEND_OFF);
    expected[8] = 0;
    EXPECT_EQ(dir.Read("settings.txt"), expected);
    EXPECT_EQ(view.texts[IDC_TIME_GROUP], "指定の時間");
}

TEST_F(SettingsTest, WritersNeverCreateTheFile) {
    WriteSettings();
    Start();
    // The file has to exist for Start and be gone afterwards. That way the load succeeds and only
    // the writers meet the missing file, one message for each of the three actions below.
    std::remove(dir.File("settings.txt").c_str());
    view.ctrl = false;
    dlg->OnCommand(ID_AUTO_EXTEND_ON);
    dlg->OnCommand(ID_HIBERNATE_MODE);
    dlg->OnClose();
    EXPECT_FALSE(dir.Exists("settings.txt"));
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>(3, "settings.txtが開けません")));
    // The new values hold in memory, and the close went on.
    EXPECT_EQ(dlg->m_bAutoExtend, 1);
    EXPECT_EQ(dlg->m_bShutdownMode, 0);
    EXPECT_TRUE(view.ended);
}

TEST_F(SettingsTest, QuitChangesOnlyTheCloseTimeAndUptime) {
    WriteSettings({{S::kPowerOffKind, 1}, {S::kSavedSetHour, 3}, {S::kTimeClosed, 1000}});
    Start();
    const std::string before = dir.Read("settings.txt");
    // These two members now differ from what the file holds. If the quit wrote out the whole state
    // instead of its own fields, the byte comparison would find them.
    dlg->m_ptWindow = {5, 5};
    dlg->m_nPowerOffKind = 0;
    sim.uptimeMs = 7200 * 1000;
    dlg->OnCommand(ID_QUIT);
    const std::string after = dir.Read("settings.txt");
    // The file is 92 bytes, 23 fields of four bytes. Bytes 28 to 35 are left out because they hold
    // the close time and the uptime, the two fields this quit may change.
    for (int i = 0; i < 92; ++i) {
        if (i < 28 || i >= 36) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(SettingAt(S::kTimeClosed), static_cast<std::int32_t>(sim.Now()));
    // The simulated uptime is in milliseconds and the stored one in seconds: 7200000 becomes 7200.
    EXPECT_EQ(SettingAt(S::kUptimeAtClose), 7200);
    EXPECT_EQ(view.quitCode, 0);
}

TEST_F(SettingsTest, QuitFromAFreshFileSavesThePlaceSoTheNextStartKeepsIt) {
    // A fresh file: never-saved close time, placeholder position (0, 0). The
    // start centres the window; a quit from the tray must not leave the
    // placeholder to pass for a saved position at the next start.
    WriteSettings({{S::kPowerOffKind, 1}, {S::kSavedSetHour, 3}});
    Start();
    // The window is 246 x 258 on a desktop of 1280 x 800, so the centre is ((1280 - 246) / 2, (800
    // - 258) / 2) = (517, 271).
    EXPECT_EQ(view.pos, (Point{517, 271}));
    dlg->OnCommand(ID_QUIT);
    EXPECT_EQ(SettingAt(S::kWindowX), 517);
    EXPECT_EQ(SettingAt(S::kWindowY), 271);
    EXPECT_EQ(SettingAt(S::kTimeClosed), static_cast<std::int32_t>(sim.Now()));
    EXPECT_EQ(SettingAt(S::kPowerOffKind), 1);  // the rest stays as it was
    EXPECT_EQ(SettingAt(S::kSavedSetHour), 3);

    // A new dialog has only the file to learn the position from. The view is shared with the first
    // start, so its position is reset below; otherwise the old value would satisfy the last check
    // by itself.
    dlg = std::make_unique<CKalvorethDlg>(sim, view);
    dlg->m_strDataDir = dir.path();
    view.pos = {0, 0};
    Start();
    EXPECT_EQ(view.pos, (Point{517, 271}));
}

TEST_F(SettingsTest, CloseButtonSavesTheSetTimeFromTheEdits) {
    struct Case {
        std::string hour, minute;
        int savedHour, savedMinute;
    };
    // Only a complete time in range is saved. An empty minute or an hour of 24 makes both fields
    // 0, even though the other edit is valid. The file starts at 9:09, so a saved 0:00 proves that
    // the close wrote it and did not just leave the fields alone.
    for (const Case& c : {Case{"7", "5", 7, 5}, Case{"7", "", 0, 0}, Case{"24", "0", 0, 0}}) {
        WriteSettings({{S::kSavedSetHour, 9}, {S::kSavedSetMinute, 9}});
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        Start();
        view.radio = 1;
        dlg->m_nPowerOffKind = 1;
        view.texts[IDC_HOUR_EDIT] = c.hour;
        view.texts[IDC_MINUTE_EDIT] = c.minute;
        dlg->OnClose();
        EXPECT_EQ(SettingAt(S::kSavedSetHour), c.savedHour) << c.hour << ":" << c.minute;
        EXPECT_EQ(SettingAt(S::kSavedSetMinute), c.savedMinute);
        EXPECT_EQ(SettingAt(S::kPowerOffKind), 1);
    }
}

TEST_F(SettingsTest, ClosePutsAWindowDraggedOffTheDesktopBackInTheCentre) {
    struct Case {
        Point at, saved;
    };
    // Desktop 1280 x 800: the centre is (517, 271).
    for (const Case& c : {Case{{-100, -100}, {-100, -100}}, Case{{-300, -300}, {517, 271}},
                          Case{{1279, 799}, {1279, 799}}, Case{{1280, 10}, {517, 271}}}) {
        WriteSettings();
        Start();
        // Setting the member stands for the drag. At (-100, -100) the 246 x 258 window still
        // reaches (146, 158) and is kept; at (-300, -300) it ends at (-54, -42), outside. At
        // (1279, 799) one pixel still shows, while x = 1280 is just past the right edge.
        dlg->m_ptWindow = c.at;
        dlg->OnClose();
        EXPECT_EQ(SettingAt(S::kWindowX), c.saved.x);
        EXPECT_EQ(SettingAt(S::kWindowY), c.saved.y);
    }
}

// settings.txt as something else left it. Every field out of its range is taken
// as a fresh file has it (the waits are clamped into theirs), and the program runs
// on: start, ticks, tray, a resume, a double-click and the close. Built with
// -fsanitize=undefined these also show that nothing overflows on the way.
class HostileSettingsTest : public SettingsTest {
protected:
    // Runs one file image through a whole session on a new dialog, so nothing carries over from
    // the image before. The ranges are checked after the load and again after each later step that
    // reads the file, because each of those reads needs the same limits as the first.
    void RunOn(const std::string& bytes) {
        dir.Write("settings.txt", bytes);
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        Start();
        ExpectInRange("after the load");
        Tick(15);
        dlg->TrayTip();
        for (int popup = 0; popup < 5; ++popup) dlg->TrayPopupItems(popup);
        dlg->ChooseTrayPopup(true);
        dlg->OnCommand(ID_TOGGLE_STARTUP_WAIT);
        // Arms the dialog directly, whatever the image led to, so that the suspend and resume
        // below always meet an armed dialog.
        dlg->m_bArmed = 1;
        dlg->OnPowerBroadcast(PBT_SUSPEND);
        dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND);  // reads three fields again
        ExpectInRange("after the resume");
        Tick(3);
        dlg->OnLButtonDblClk();
        dlg->OnLButtonDblClk();  // the second one reads the saved position again
        ExpectInRange("after the double-click");
        dlg->OnClose();
    }
    // Checks each loaded field against inclusive limits. The startup and resume waits go up to
    // 999999 ms, which is 999 s and 999 ms after the split, and the normal wait up to 999 s. For
    // the uptime the upper limit is that of the type, so only negative values fail. The window
    // position has to fit in 16 signed bits.
    void ExpectInRange(const char* when) {
        SCOPED_TRACE(when);
        const CKalvorethDlg& d = *dlg;
        const struct {
            const char* name;
            int value, lo, hi;
        } fields[] = {
            {"power-off kind", d.m_nPowerOffKind, 0, 1},       {"countdown", d.m_nCountdownChoice, 0, 2},
            {"auto-extend", d.m_bAutoExtend, 0, 1},            {"set hour", d.m_nSavedSetHour, 0, 23},
            {"set minute", d.m_nSavedSetMinute, 0, 59},        {"link mode", d.m_bLinkMode, 0, 1},
            {"registered", d.m_bStartupRegistered, 0, 1},      {"uptime at close", d.m_nUptimeAtClose, 0, INT32_MAX},
            {"after switch", d.m_bAfterSwitchTime, 0, 1},      {"switch hour", d.m_nSwitchHour, 0, 23},
            {"switch minute", d.m_nSwitchMinute, 0, 59},       {"non-start hour", d.m_nNonStartHour, 0, 23},
            {"non-start minute", d.m_nNonStartMinute, 0, 59},  {"link off", d.m_bStartupLinkOff, 0, 1},
            {"standby", d.m_bStartupWait, 0, 1},               {"timed state", d.m_nTimedLaunchState, 0, 2},
            {"startup wait", d.m_nWaitStartupSetting, 0, 999999}, {"resume wait", d.m_nWaitResumeSetting, 0, 999999},
            {"normal wait", d.m_nWaitNormalSetting, 0, 999},  {"shutdown", d.m_bShutdownMode, 0, 1},
            {"window x", d.m_ptWindow.x, -32768, 32767},       {"window y", d.m_ptWindow.y, -32768, 32767},
        };
        for (const auto& f : fields) EXPECT_TRUE(f.value >= f.lo && f.value <= f.hi) << f.name << " = " << f.value;
    }
    // Builds a full 92-byte image with the same value in all 23 fields. Taking the first four
    // bytes from SettingsBytes gives each field the byte order of the real file.
    static std::string Repeat32(std::uint32_t v) {
        std::string b;
        for (int i = 0; i < 23; ++i) b += SettingsBytes({{0, static_cast<std::int32_t>(v)}}).substr(0, 4);
        return b;
    }
};

TEST_F(HostileSettingsTest, OutOfRangeFieldsAreTakenAsAFreshFileHasThem) {
    std::string text;  // a text file saved over it
    while (text.size() < 92) text += "Shopping: milk, bread, 12 eggs.\r\n";
    WriteSettings({{S::kSavedSetHour, 0x7fffffff}});  // offset 12 = ff ff ff 7f
    // Reading the file back gives a complete image in which only the set hour is bad, so the first
    // row also shows that one bad field leaves the waits at 10000 and 10.
    std::string setHour = dir.Read("settings.txt");
    struct Case {
        const char* name;
        std::string bytes;
        int setHour, switchHour, nonStartHour, linkMode, shutdown, startupWait, normalWait;
    } cases[] = {
        {"offset 12 = ff ff ff 7f", setHour, 0, 12, 5, 1, 1, 10000, 10},
        {"every field 7fffffff", Repeat32(0x7fffffffu), 0, 12, 5, 1, 1, 999999, 999},
        {"every field 80000000", Repeat32(0x80000000u), 0, 12, 5, 1, 1, 0, 0},
        {"every byte ff", Repeat32(0xffffffffu), 0, 12, 5, 1, 1, 0, 0},
        {"a text file", text.substr(0, 92), 0, 12, 5, 1, 1, 999999, 999},
    };
    // The waits are clamped and do not fall back: 7fffffff goes to the top, 999999 and 999, while
    // 80000000 and ffffffff are negative and go to 0. Text lands at the top as well, since four
    // ASCII characters read as a large positive number: "Shop" is 0x706f6853.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("settings.txt", c.bytes);
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        Start();
        EXPECT_EQ(dlg->m_nSavedSetHour, c.setHour);
        EXPECT_EQ(dlg->m_nSwitchHour, c.switchHour);
        EXPECT_EQ(dlg->m_nNonStartHour, c.nonStartHour);
        EXPECT_EQ(dlg->m_bLinkMode, c.linkMode);
        EXPECT_EQ(dlg->m_bShutdownMode, c.shutdown);
        EXPECT_EQ(dlg->m_nWaitStartupSetting, c.startupWait);
        EXPECT_EQ(dlg->m_nWaitNormalSec, c.normalWait);
        RunOn(c.bytes);
    }
    // A position no screen has: the window is centred, as for a fresh file.
    WriteSettings({{S::kWindowX, 0x7fffff00}, {S::kWindowY, 40}, {S::kTimeClosed, 1000}});
    dlg = std::make_unique<CKalvorethDlg>(sim, view);
    dlg->m_strDataDir = dir.path();
    Start();
    // The y of 40 would be valid alone, yet it is replaced too: one bad coordinate discards the
    // pair. The close time is set in the file, so the centring comes from the bad x and not from a
    // position that was never saved.
    EXPECT_EQ(view.pos, (Point{517, 271}));
}

TEST_F(HostileSettingsTest, RandomImagesNeverLeaveARange) {
    // The seed is fixed and the generator's raw output is used, so a round number from a failure
    // trace leads to the same image on the next run.
    std::mt19937 random(20261215);
    // Values on both sides of the limits in ExpectInRange, such as 23 and 24 or 999999 and
    // 1000000. 0x8000 is 32768, one past the largest window coordinate, and 0xffff8000 is -32768,
    // the smallest one allowed.
    const std::uint32_t edges[] = {0, 1, 2, 3, 23, 24, 59, 60, 999, 1000, 999999, 1000000, 0x7fffffff, 0x80000000,
                                   0xffffffff, 0xfffffffe, 0x8000, 0xffff8000};
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        for (int field = 0; field < 23; ++field) {
            const std::uint32_t v = random() % 2 ? edges[random() % std::size(edges)] : static_cast<std::uint32_t>(random());
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
        }
        // A short file has 0 to 92 bytes, so it can be empty or end in the middle of a field.
        // Fields that are cut off keep the new dialog's own values, which must be in range as
        // well.
        bytes.resize(random() % 4 == 0 ? random() % 93 : 92);  // now and then a short file
        SCOPED_TRACE(round);
        RunOn(bytes);
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace kal
