// The start-up check box with real files in temporary folders, its Ctrl
// variant, and the time settings commands.
#include "Fixture.h"

#include <filesystem>
#include <fstream>

namespace kal {
namespace {

using S = SettingsFile;

// The desktop and autostart folders are real ones inside the test's temporary folder, while where
// a shortcut points comes from the simulated machine's map. A test therefore sets up both halves,
// file and target, before it plays the click.
class RegistrationTest : public ProgramTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.File("Desktop"));
        std::filesystem::create_directories(dir.File("autostart"));
        sim.desktopFolder = dir.File("Desktop");
        sim.startupFolder = dir.File("autostart");
        // Emptied so that only shortcuts a test places itself have a target.
        sim.shortcutTargets.clear();
        WriteSettings();
    }
    std::string desktop() { return dir.File("Desktop/Kalvoreth.desktop"); }
    std::string startup() { return dir.File("autostart/Kalvoreth.desktop"); }
    // The file holds just a header line, so its target must also be entered in the map under the
    // same path.
    void Shortcut(const std::string& path, const std::string& target) {
        std::ofstream(path) << "[Desktop Entry]\n";
        sim.shortcutTargets[path] = target;
    }
};

// Each row builds its folders, settings and dialog afresh, plays one click on the box and compares
// the messages, the flag in memory and the flag in the file, which must agree.
TEST_F(RegistrationTest, Table) {
    struct Case {
        const char* name;
        bool desktopLink;
        bool desktopHere;  // the desktop shortcut points to this program
        int before;
        // StartupUnwritable leaves the autostart folder missing, so the copy has nowhere to go and
        // fails.
        enum { None, StartupSame, StartupOther, StartupUnwritable } startupState;
        const char* message;
        int after;
        bool viaLink = false;  // the shortcuts name this program through a linked folder
    };
    const Case cases[] = {
        {"no desktop shortcut", false, true, 1, Case::StartupSame, "ショートカットファイルが作成されていません", 0},
        {"clearing, desktop elsewhere", true, false, 1, Case::StartupSame,
         "既に作成されている同名のショートカットファイルが存在しています", 0},
        {"clearing", true, true, 1, Case::StartupSame, nullptr, 0},
        {"clearing, startup copy gone", true, true, 1, Case::None, "スタートアップファイルが見つかりません", 0},
        {"ticking, desktop elsewhere", true, false, 0, Case::None,
         "異なるディレクトリから作成された同名のショートカットファイルが既に存在しています", 0},
        {"ticking", true, true, 0, Case::None, nullptr, 1},
        {"ticking, already registered", true, true, 0, Case::StartupSame, "スタートアップファイルは既に存在しています", 1},
        {"ticking, another program registered", true, true, 0, Case::StartupOther,
         "異なるディレクトリから作成された同名のスタートアップファイルが存在します", 0},
        {"ticking, copy fails", true, true, 0, Case::StartupUnwritable, "スタートアップファイルのコピーに失敗しました", 0},
        {"ticking, through a linked folder", true, true, 0, Case::None, nullptr, 1, true},
        {"clearing, through a linked folder", true, true, 1, Case::StartupSame, nullptr, 0, true},
        {"ticking, already registered through a linked folder", true, true, 0, Case::StartupSame,
         "スタートアップファイルは既に存在しています", 1, true},
    };
    const std::string linked = "/linked/kal/Kalvoreth";  // a path of this program through a link
    // The linked path resolves to the program's own path and so counts as this program. The other
    // path resolves to itself and stays foreign.
    sim.realPaths[linked] = sim.modulePath;
    sim.realPaths["/other/Kalvoreth"] = "/other/Kalvoreth";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.File("Desktop"));
        std::filesystem::remove_all(dir.File("autostart"));
        std::filesystem::create_directories(dir.File("Desktop"));
        sim.shortcutTargets.clear();
        // Only the desktop shortcut takes the linked path. The start-up one below names the real
        // path even in the linked rows, so the two spellings have to be matched.
        const std::string here = c.viaLink ? linked : sim.modulePath;
        if (c.desktopLink) Shortcut(desktop(), c.desktopHere ? here : "/other/Kalvoreth");
        if (c.startupState != Case::StartupUnwritable) std::filesystem::create_directories(dir.File("autostart"));
        if (c.startupState == Case::StartupSame) Shortcut(startup(), sim.modulePath);
        if (c.startupState == Case::StartupOther) Shortcut(startup(), "/other/Kalvoreth");
        WriteSettings({{S::kStartupRegistered, c.before}});
        // A new dialog drops the flags of the row before. It needs its data folder before Start()
        // to work on the settings.txt just written.
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        Start();
        // Messages shown during the start must not count as answers to the click.
        view.messages.clear();
        view.checks[IDC_STARTUP] = !c.before;  // the click has flipped the box
        dlg->OnCommand(IDC_STARTUP);
        // Compares the whole list, so a second message fails a row as surely as a missing one.
        EXPECT_EQ(MessageTexts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(dlg->m_bStartupRegistered, c.after);
        EXPECT_EQ(SettingAt(S::kStartupRegistered), c.after);
        if (c.after == 1) {
            EXPECT_TRUE(std::filesystem::exists(startup()));
        }
        // Only a silent clearing has to delete the start-up file. The rows that clear with a
        // message also end at 0, but their files are not checked here.
        if (c.startupState == Case::StartupSame && c.before == 1 && c.message == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(startup()));
        }
        // Being registered already is no error, so its box carries no icon flag.
        if (c.message && std::string(c.message) == "スタートアップファイルは既に存在しています") {
            EXPECT_EQ(view.messages[0].flags, MB_OK);
        }
    }
}

// A wait is stored as seconds times 1000 plus a second number: 30005 is shown as "30 5" and 20000
// as "20", while "40 2" is saved as 40002 and "9" as 9000. The normal wait is a plain number, here
// 7 and then 3.
TEST_F(RegistrationTest, CtrlOpensTheWaitDialogAndAlwaysWritesTheThreeSettings) {
    WriteSettings({{S::kWaitStartupSetting, 30005}, {S::kWaitResumeSetting, 20000}, {S::kWaitNormalSetting, 7},
                   {S::kStartupRegistered, 1}});
    Start();
    view.ctrl = true;
    view.checks[IDC_STARTUP] = false;
    // The first try is refused with a message and the dialog comes again; the second is taken.
    view.waitTries = {{"1000", "1", "1"}, {"40 2", "9", "3"}};
    dlg->OnCommand(IDC_STARTUP);
    EXPECT_TRUE(view.checks[IDC_STARTUP]);  // put back
    EXPECT_EQ(view.waitShown.at(0).startup, "30 5");
    EXPECT_EQ(view.waitShown.at(0).resume, "20");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"適切な値を入力してください"});
    EXPECT_EQ(SettingAt(S::kWaitStartupSetting), 40002);
    EXPECT_EQ(SettingAt(S::kWaitResumeSetting), 9000);
    EXPECT_EQ(SettingAt(S::kWaitNormalSetting), 3);
    EXPECT_EQ(dlg->m_nWaitStartupSleep, 2);
    // Cancelled: the old values are written again.
    dir.Write("settings.txt", SettingsBytes({}));
    // Ctrl is still held and no tries are left. The file has just been replaced, so the 40002 read
    // back can only come from the values in memory.
    dlg->OnCommand(IDC_STARTUP);
    EXPECT_EQ(SettingAt(S::kWaitStartupSetting), 40002);
}

TEST_F(RegistrationTest, TimeSettings) {
    WriteSettings({{S::kSwitchHour, 12}, {S::kNonStartHour, 5}});
    Start();
    const std::string before = dir.Read("settings.txt");
    // Cleared by hand so that a 1 later on can only come from accepted settings.
    dlg->m_bSwitchRunPending = 0;
    // Three kinds of refusal: an hour past 23, an empty minute and a number with a sign.
    view.timeSettingsTries = {{"24", "0", "1", "1"}, {"7", "", "1", "1"}, {"7", "+5", "1", "1"}};
    dlg->OnCommand(ID_TIME_SETTINGS);  // every try refused, then cancelled
    EXPECT_EQ(view.messages.size(), 3u);
    EXPECT_EQ(dir.Read("settings.txt"), before);
    EXPECT_EQ(dlg->m_bSwitchRunPending, 0);
    EXPECT_EQ(view.timeSettingsShown.at(0).switchHour, "12");
    // A leading zero is fine: "07" is saved as 7. Accepting the times also makes the switch run
    // pending again.
    view.timeSettingsTries = {{"07", "30", "4", "59"}};
    dlg->OnCommand(ID_TIME_SETTINGS);
    EXPECT_EQ(dlg->m_bSwitchRunPending, 1);
    EXPECT_EQ(SettingAt(S::kSwitchHour), 7);
    EXPECT_EQ(SettingAt(S::kSwitchMinute), 30);
    EXPECT_EQ(SettingAt(S::kNonStartHour), 4);
    EXPECT_EQ(SettingAt(S::kNonStartMinute), 59);
    // The two menu commands write 1 and 0 to the same setting, so choosing one undoes the other.
    dlg->OnCommand(ID_AFTER_SWITCH_TIME);
    EXPECT_EQ(SettingAt(S::kAfterSwitchTime), 1);
    dlg->OnCommand(ID_ALWAYS_ON);
    EXPECT_EQ(SettingAt(S::kAfterSwitchTime), 0);
}

}  // namespace
}  // namespace kal
