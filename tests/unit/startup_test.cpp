// Program start: the start-up detection, the placement, the captions and the
// tray icon's tip.
#include "Fixture.h"

#include <filesystem>

namespace kal {
namespace {

using S = SettingsFile;

TEST(InstanceLock, NameIsThePathWithForwardSlashesUpperCasedOnlyWhereNamesIgnoreCase) {
    // The second argument says whether names ignore case. The separators are changed in either
    // mode, the letters only when it is true.
    EXPECT_EQ(CKalvorethDlg::InstanceLockName("D:\\Tools\\App.exe", true), "D:/TOOLS/APP.EXE");
    EXPECT_EQ(CKalvorethDlg::InstanceLockName("/opt/kal/kalvoreth", false), "/opt/kal/kalvoreth");
    SimPlatform sim;  // paths with '/': case matters
    // The holder is entered under the name that InstanceLockName gives for this path, so the first
    // attempt below finds the lock taken. The two later paths give other names and get their own
    // locks.
    sim.lockHolders["/opt/kal/kalvoreth"] = 1;
    sim.modulePath = "/opt/kal/kalvoreth";
    EXPECT_FALSE(CKalvorethDlg::TakeInstanceLock(sim));
    sim.modulePath = "/opt/Kal/kalvoreth";  // another folder that differs only in case
    EXPECT_TRUE(CKalvorethDlg::TakeInstanceLock(sim));
    sim.modulePath = "/opt/other/kalvoreth";
    EXPECT_TRUE(CKalvorethDlg::TakeInstanceLock(sim));
}

class StartupDetection : public ProgramTest {
protected:
    // The defaults describe a start that counts as one with the PC, and a row names only what
    // differs from that. A changed default therefore changes the meaning of every row that does
    // not set the member.
    struct Case {
        const char* name;
        int uptime = 100;            // seconds since boot at start
        int bootShift = 3600;        // how much later this boot is than the boot of the last close
        bool desktopLink = true;
        bool registered = true;
        int afterSwitch = 0;
        int linkOff = 0;
        int hour = 13;               // clock at start; saved set 23:00, non-start 05:00, switch 12:00
        int mode = STARTUP_MODE_RUN;
    };

    // Sets up clock, file and shortcuts for one row and starts a new dialog. The clock and uptime
    // come first because the close time is worked out from them.
    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        SetClock(c.hour, 0, 0);
        sim.uptimeMs = static_cast<std::uint64_t>(c.uptime) * 1000;
        const Time now = sim.Now();
        // boot now = now - uptime; boot at close = closed - uptimeAtClose
        const std::int32_t uptimeAtClose = 50;
        // Solved for the close time so that the two boots lie bootShift seconds apart. With the
        // defaults, closed = now - 100 - 3600 + 50 = now - 3650. The boot at that close was then
        // now - 3700, and the present boot, now - 100, is 3600 s later.
        const auto closed = static_cast<std::int32_t>(now - c.uptime - c.bootShift + uptimeAtClose);
        WriteSettings({{S::kStartupRegistered, c.registered}, {S::kTimeClosed, closed},
                       {S::kUptimeAtClose, uptimeAtClose}, {S::kAfterSwitchTime, c.afterSwitch},
                       {S::kStartupLinkOff, c.linkOff}, {S::kSavedSetHour, 23}, {S::kNonStartHour, 5},
                       {S::kSwitchHour, 12}});
        // The simulated platform is shared by the rows, so a desktop shortcut from an earlier row
        // would otherwise still be there for the row that needs it missing.
        sim.shortcutTargets.clear();
        if (c.desktopLink) sim.shortcutTargets["/sim/Desktop/Kalvoreth.desktop"] = sim.modulePath;
        sim.shortcutTargets["/sim/autostart/Kalvoreth.desktop"] = sim.modulePath;
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        Start();
        EXPECT_EQ(dlg->m_nStartupMode, c.mode);
        // Every mode but NONE arms the dialog, including the one that runs nothing and the one
        // that waits for the switch time.
        EXPECT_EQ(dlg->m_bArmed, c.mode != STARTUP_MODE_NONE ? 1 : 0);
    }
};

TEST_F(StartupDetection, Table) {
    // The limits are tested from both sides: 499 s of uptime still counts and 500 does not; a boot
    // 10 s later passes for the same one and 11 s does not. With the after-switch option, only a
    // clock between the non-start time 05:00 and the switch time 12:00 waits: 8 does, 2 and 13 run
    // at once. That wait also takes precedence over a list that is off.
    const Case cases[] = {
        {.name = "a start with the PC", .mode = STARTUP_MODE_RUN},
        {.name = "499 s after boot", .uptime = 499, .mode = STARTUP_MODE_RUN},
        {.name = "500 s after boot", .uptime = 500, .mode = STARTUP_MODE_NONE},
        {.name = "same boot as the last close, +10 s", .bootShift = 10, .mode = STARTUP_MODE_NONE},
        {.name = "a boot 11 s later", .bootShift = 11, .mode = STARTUP_MODE_RUN},
        {.name = "desktop shortcut missing: targets differ", .desktopLink = false, .mode = STARTUP_MODE_NONE},
        {.name = "not registered", .registered = false, .mode = STARTUP_MODE_NONE},
        {.name = "list off at start-up", .linkOff = 1, .mode = STARTUP_MODE_NO_RUN},
        {.name = "after switch time, before it", .afterSwitch = 1, .hour = 8, .mode = STARTUP_MODE_WAIT_SWITCH},
        {.name = "after switch time, past it", .afterSwitch = 1, .hour = 13, .mode = STARTUP_MODE_RUN},
        {.name = "after switch time, before the non-start time", .afterSwitch = 1, .hour = 2, .mode = STARTUP_MODE_RUN},
        {.name = "after switch time, list off", .afterSwitch = 1, .linkOff = 1, .hour = 8, .mode = STARTUP_MODE_WAIT_SWITCH},
    };
    for (const Case& c : cases) Run(c);
}

class StartTest : public ProgramTest {};

TEST_F(StartTest, NeverSavedPositionCentresTheWindow) {
    // The file has a position but no close time, so (40, 50) counts as never saved and is ignored.
    WriteSettings({{S::kWindowX, 40}, {S::kWindowY, 50}});
    view.desktop = {0, 0, 1921, 1081};
    Start();
    // The odd desktop size shows the rounding: 1921 / 2 is 960 and 1081 / 2 is 540, less half the
    // window, which gives (837, 411).
    EXPECT_EQ(view.pos, (Point{960 - 123, 540 - 129}));
    EXPECT_EQ(view.caption, "Kalvoreth");
    EXPECT_TRUE(view.timerRunning);
    EXPECT_EQ(view.timerMs, 100);
    EXPECT_TRUE(view.dropsAccepted);
    EXPECT_EQ(view.trayIcon, IDI_MAIN);
    EXPECT_EQ(view.trayTip, "Kalvoreth");
    EXPECT_EQ(view.spinRanges[IDC_HOUR_SPIN], (std::pair<int, int>{0, 23}));
    EXPECT_EQ(view.spinRanges[IDC_MINUTE_SPIN], (std::pair<int, int>{0, 59}));
}

TEST_F(StartTest, MissingSettingsLeaveAWindowWithoutTrayOrTick) {
    Start();
    // Checked before the close, which can report the missing file again and add to the list.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"settings.txtが開けません"});
    EXPECT_FALSE(view.timerRunning);
    EXPECT_EQ(view.trayAdds, 0);
    EXPECT_EQ(view.caption, "Kalvoreth");
    dlg->OnClose();  // ends although the icon was never there
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.trayDeletes, 0);
}

TEST_F(StartTest, ATrayThatRefusesIsAskedAgainWhileTheWindowStaysUsable) {
    WriteSettings();
    view.trayAccepts = false;
    Start();
    // At 100 ms a tick, 25 ticks are 2.5 s: one attempt at the start and two repeats make three.
    // The next ten ticks are enough for one more repeat.
    Tick(25);
    EXPECT_EQ(view.trayAdds, 3);  // at start, then about once a second
    view.trayAccepts = true;
    Tick(10);
    EXPECT_TRUE(view.trayShown);
    // Once the icon is in place the repeats must stop. The counter includes refused attempts, so
    // over these 20000 ticks even one more request would show.
    view.trayAccepts = false;
    view.trayAdds = 0;
    Tick(20000);
    EXPECT_EQ(view.trayAdds, 0);
}

TEST_F(StartTest, SetWithoutATrayIconMinimisesInsteadOfHiding) {
    WriteSettings();
    view.trayAccepts = false;
    Start();
    view.texts[IDC_HOUR_EDIT] = "23";
    view.texts[IDC_MINUTE_EDIT] = "0";
    dlg->OnCommand(IDC_SET);
    EXPECT_TRUE(dlg->m_bArmed);
    // With no tray icon to bring it back, a hidden window would be out of the user's reach. It
    // stays visible and is only minimised.
    EXPECT_TRUE(view.visible);
    EXPECT_TRUE(view.minimized);
}

TEST_F(StartTest, LongBaseNameCutsTheTipTo63Characters) {
    WriteSettings();
    sim.modulePath = "/opt/" + std::string(70, 'k') + ".bin";
    Start();
    // The tip is cut to 63 characters, but the caption keeps all 70. Both drop the extension.
    EXPECT_EQ(view.trayTip, std::string(63, 'k'));
    EXPECT_EQ(view.caption, std::string(70, 'k'));
    sim.modulePath = "/opt/" + std::string(64, 'a') + "時計";  // multi-byte characters are never split
    EXPECT_EQ(dlg->TrayTip(), std::string(63, 'a'));
    // The limit counts characters, not bytes. 62 letters and one kanji are 63 characters but 65
    // bytes in UTF-8, so a limit of 63 bytes would cut through the kanji. TrayTip reads the module
    // path on each call, so no new start is needed here.
    sim.modulePath = "/opt/" + std::string(62, 'a') + "時計";
    EXPECT_EQ(dlg->TrayTip(), std::string(62, 'a') + "時");
}

TEST_F(StartTest, CaptionsFollowTheModes) {
    struct Case {
        int linkMode, timedState, linkOff, shutdown, autoExtend, choice;
        const char *link, *startup, *set, *group, *radio;
    };
    // The link mode picks LINK or LAUNCH, and the timed state adds nothing for 0, an asterisk for
    // 1 and a minus for 2. The countdown choice picks the radio text. The second row is the one
    // with the list off, shutdown 0 and auto-extend on, and it is the one with the marks " S", "#"
    // and " *".
    const Case cases[] = {
        {1, 0, 0, 1, 0, 0, "LINK", "ｽﾀｰﾄｱｯﾌﾟ", "SET", "指定の時間", "30m後に電源を切る"},
        {1, 1, 1, 0, 1, 1, "LINK*", "ｽﾀｰﾄｱｯﾌﾟ S", "SET#", "指定の時間 *", "1h後に電源を切る"},
        {1, 2, 0, 1, 0, 2, "LINK-", "ｽﾀｰﾄｱｯﾌﾟ", "SET", "指定の時間", "1h30m後に電源を切る"},
        {0, 0, 0, 1, 0, 0, "LAUNCH", "ｽﾀｰﾄｱｯﾌﾟ", "SET", "指定の時間", "30m後に電源を切る"},
        {0, 1, 0, 1, 0, 0, "LAUNCH*", "ｽﾀｰﾄｱｯﾌﾟ", "SET", "指定の時間", "30m後に電源を切る"},
        {0, 2, 0, 1, 0, 0, "LAUNCH-", "ｽﾀｰﾄｱｯﾌﾟ", "SET", "指定の時間", "30m後に電源を切る"},
        // A state out of range is taken as a fresh file has it: timed launching on.
        {0, 7, 0, 1, 0, 0, "LAUNCH", "ｽﾀｰﾄｱｯﾌﾟ", "SET", "指定の時間", "30m後に電源を切る"},
    };
    for (const Case& c : cases) {
        WriteSettings({{S::kLinkMode, c.linkMode}, {S::kTimedLaunchState, c.timedState},
                       {S::kStartupLinkOff, c.linkOff}, {S::kShutdownMode, c.shutdown},
                       {S::kAutoExtend, c.autoExtend}, {S::kCountdownChoice, c.choice}});
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        Start();
        EXPECT_EQ(view.texts[IDC_LINK], c.link);
        EXPECT_EQ(view.texts[IDC_STARTUP], c.startup);
        EXPECT_EQ(view.texts[IDC_SET], c.set);
        EXPECT_EQ(view.texts[IDC_TIME_GROUP], c.group);
        EXPECT_EQ(view.texts[IDC_COUNTDOWN_RADIO], c.radio);
    }
}

TEST_F(StartTest, DisplayRefreshShowsTheTimeToUse) {
    // Countdown: now plus the countdown length.
    SetClock(21, 10, 40);
    WriteSettings({{S::kCountdownChoice, 1}});
    Start();
    // 21:10:40 plus one hour is 22:10:40, and the seconds are dropped, not rounded up.
    EXPECT_EQ(view.texts[IDC_HOUR_EDIT], "22");
    EXPECT_EQ(view.texts[IDC_MINUTE_EDIT], "10");
    EXPECT_EQ(view.radio, 0);
    // Set time: the saved time.
    WriteSettings({{S::kPowerOffKind, 1}, {S::kSavedSetHour, 7}, {S::kSavedSetMinute, 0}});
    dlg = std::make_unique<CKalvorethDlg>(sim, view);
    dlg->m_strDataDir = dir.path();
    Start();
    // Numbers are shown without leading zeros, so 7:00 reads "7" and "0".
    EXPECT_EQ(view.texts[IDC_HOUR_EDIT], "7");
    EXPECT_EQ(view.texts[IDC_MINUTE_EDIT], "0");
    EXPECT_EQ(view.radio, 1);
}

TEST_F(StartTest, WaitForTheSwitchShowsSwitchTimePlusCountdown) {
    SetClock(8, 0, 0);
    // One minute of uptime, a close long ago and two shortcuts with the same target make this a
    // start with the PC. The clock, 8:00, lies between the non-start time 5:00 and the switch time
    // 23:50, so the dialog waits for the switch.
    sim.uptimeMs = 60 * 1000;
    sim.shortcutTargets["/sim/Desktop/Kalvoreth.desktop"] = sim.modulePath;
    sim.shortcutTargets["/sim/autostart/Kalvoreth.desktop"] = sim.modulePath;
    WriteSettings({{S::kStartupRegistered, 1}, {S::kAfterSwitchTime, 1}, {S::kSwitchHour, 23},
                   {S::kSwitchMinute, 50}, {S::kNonStartHour, 5}, {S::kLinkMode, 1}, {S::kTimeClosed, 1000},
                   {S::kSavedSetHour, 2}});
    Start();
    EXPECT_EQ(dlg->m_nStartupMode, STARTUP_MODE_WAIT_SWITCH);
    EXPECT_EQ(dlg->m_bShowSwitchPlusCountdown, 1);
    // 23:50 plus the 30 minutes of the default countdown passes midnight and gives 0:20.
    EXPECT_EQ(view.texts[IDC_HOUR_EDIT], "0");
    EXPECT_EQ(view.texts[IDC_MINUTE_EDIT], "20");
}

TEST_F(StartTest, DataExchangeRefusesANonInteger) {
    WriteSettings();
    Start();
    view.texts[IDC_HOUR_EDIT] = " 12 ";
    view.texts[IDC_MINUTE_EDIT] = "x";
    // Spaces around a number are accepted, letters are not. The hour is read before the minute
    // fails, so it is already stored as 12 although the call returns false.
    EXPECT_FALSE(dlg->UpdateData(true));
    EXPECT_EQ(dlg->m_nEditHour, 12);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"整数を入力してください。"});
}

TEST(DataFolder, IsTheProgramsOwnFolderForEitherSeparator) {
    struct Case {
        const char* module;
        char separator;
        const char* settings;
        const char* list;
    } cases[] = {
        {"/opt/kal/kalvoreth", '/', "/opt/kal/settings.txt", "/opt/kal/link_path.txt"},
        {"/kalvoreth", '/', "/settings.txt", "/link_path.txt"},
        {"/opt/a\\b/kalvoreth", '/', "/opt/a\\b/settings.txt", "/opt/a\\b/link_path.txt"},  // '\\' is a name's byte here
        {"C:\\Tools\\Kalvoreth.exe", '\\', "C:\\Tools\\settings.txt", "C:\\Tools\\link_path.txt"},
        {"C:\\Kalvoreth.exe", '\\', "C:\\settings.txt", "C:\\link_path.txt"},
        {"\\\\server\\share\\Kalvoreth.exe", '\\', "\\\\server\\share\\settings.txt", "\\\\server\\share\\link_path.txt"},
        {"D:/Tools/Kalvoreth.exe", '\\', "D:/Tools\\settings.txt", "D:/Tools\\link_path.txt"},
    };
    // Only paths are worked out here, so no files are needed. With '\\' as separator a '/' in the
    // module path also ends the folder, but the file name is joined on with the platform's own
    // separator, hence the mixed "D:/Tools\\settings.txt". A program in the root keeps the root's
    // separator without doubling it.
    for (const Case& c : cases) {
        SimPlatform sim;
        sim.modulePath = c.module;
        sim.pathSeparator = c.separator;
        ScriptedView view;
        CKalvorethDlg dlg(sim, view);
        EXPECT_EQ(dlg.SettingsPath(), c.settings) << c.module;
        EXPECT_EQ(dlg.DataPath("link_path.txt"), c.list) << c.module;
        EXPECT_EQ(dlg.BaseName(), c.separator == '/' ? "kalvoreth" : "Kalvoreth");
    }
}

TEST(DataFolder, FilesComeFromThereWhateverTheCurrentDirectory) {
    TempDir program, elsewhere;
    // Link mode 0 and switch hour 7 differ from the fresh values 1 and 12, so finding them after
    // the start proves that this file was read.
    program.Write("settings.txt", SettingsBytes({{S::kLinkMode, 0}, {S::kSwitchHour, 7}, {S::kShutdownMode, 1}}));
    program.Write("link_path.txt", "page.html QUIT");
    // Changes the current directory for the length of the test. The old one is stored by the
    // member's initialiser, which runs before the constructor's body, and is restored even if the
    // test ends early. As it is declared after the temporary folders it is destroyed first, so the
    // process has left the folder by the time that goes.
    struct InFolder {
        std::filesystem::path before = std::filesystem::current_path();
        explicit InFolder(const std::string& dir) { std::filesystem::current_path(dir); }
        ~InFolder() { std::filesystem::current_path(before); }
    } started(elsewhere.path());  // a terminal in another folder, with no files of the program
    SimPlatform sim;
    // Unlike the tests that set m_strDataDir, this one leaves the dialog to find its folder from
    // the module path.
    sim.modulePath = program.File("kalvoreth");
    ScriptedView view;
    CKalvorethDlg dlg(sim, view);
    dlg.OnInitDialog();
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(dlg.m_nSwitchHour, 7);
    EXPECT_EQ(dlg.m_bLinkMode, 0);
    // The QUIT in the list file sets this, which shows that the second file came from the
    // program's folder too.
    EXPECT_EQ(dlg.m_bLinkListHasQuit, 1);
    EXPECT_TRUE(view.timerRunning);
    EXPECT_FALSE(std::filesystem::exists(elsewhere.File("settings.txt")));
}

}  // namespace
}  // namespace kal
