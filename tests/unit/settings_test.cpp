// settings.txt at byte level: what the load takes, what each writer touches,
// and that the file is never created.
#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

class SettingsTest : public ProgramTest {};

TEST_F(SettingsTest, LoadTakesEveryFieldAndDerivesTheWaits) {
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
    dlg->m_timeClosed = 1234;
    dlg->m_nSwitchHour = 9;
    Start();
    EXPECT_EQ(dlg->m_nCountdownChoice, 1);
    EXPECT_EQ(dlg->m_timeClosed, 1234);
    EXPECT_EQ(dlg->m_nSwitchHour, 9);
}

TEST_F(SettingsTest, CloseTimeIsReadUnsignedSoItOutlives2038) {
    WriteSettings({{S::kTimeClosed, static_cast<std::int32_t>(0x90000000u)}});
    Start();
    EXPECT_EQ(dlg->m_timeClosed, static_cast<Time>(0x90000000u));
}

TEST_F(SettingsTest, AutoExtendWritesOneByteOnly) {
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
    WriteSettings({{S::kPowerOffKind, 1}, {S::kSavedSetHour, 3}});
    Start();
    const std::string before = dir.Read("settings.txt");
    dlg->m_ptWindow = {5, 5};
    dlg->m_nPowerOffKind = 0;
    sim.uptimeMs = 7200 * 1000;
    dlg->OnCommand(ID_QUIT);
    const std::string after = dir.Read("settings.txt");
    for (int i = 0; i < 92; ++i) {
        if (i < 28 || i >= 36) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(SettingAt(S::kTimeClosed), static_cast<std::int32_t>(sim.Now()));
    EXPECT_EQ(SettingAt(S::kUptimeAtClose), 7200);
    EXPECT_EQ(view.quitCode, 0);
}

TEST_F(SettingsTest, CloseButtonSavesTheSetTimeFromTheEdits) {
    struct Case {
        std::string hour, minute;
        int savedHour, savedMinute;
    };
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
        dlg->m_ptWindow = c.at;
        dlg->OnClose();
        EXPECT_EQ(SettingAt(S::kWindowX), c.saved.x);
        EXPECT_EQ(SettingAt(S::kWindowY), c.saved.y);
    }
}

}  // namespace
}  // namespace kal
