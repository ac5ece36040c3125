// Moving, placing and showing the main window.
#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

class WindowTest : public ProgramTest {};

TEST_F(WindowTest, DoubleClickTogglesBetweenCentreAndSavedPlace) {
    // A closing time in the settings makes the saved position count; (517, 271) is the centre on
    // the scripted screen.
    WriteSettings({{S::kTimeClosed, 1000}, {S::kWindowX, 40}, {S::kWindowY, 50}});
    Start();
    dlg->OnLButtonDblClk();
    EXPECT_EQ(view.pos, (Point{517, 271}));
    dlg->OnLButtonDblClk();
    EXPECT_EQ(view.pos, (Point{40, 50}));
    dlg->OnLButtonDblClk();
    EXPECT_EQ(view.pos, (Point{517, 271}));
    dlg->OnMove();  // moved in between: the next double click centres again
    dlg->OnLButtonDblClk();
    EXPECT_EQ(view.pos, (Point{517, 271}));
}

// The same coordinates as above but without a closing time: they are not taken as a saved place,
// so the second double click has nowhere to go back to.
TEST_F(WindowTest, DoubleClickNeverLeavesTheCentreWithANeverSavedPosition) {
    WriteSettings({{S::kWindowX, 40}, {S::kWindowY, 50}});
    Start();
    dlg->OnLButtonDblClk();
    dlg->OnLButtonDblClk();
    EXPECT_EQ(view.pos, (Point{517, 271}));
}

// A fresh file marks the never-saved position with 2011-01-01 00:00 in the
// zone of the machine that wrote it, which need not be this PC's zone.
TEST_F(WindowTest, AFreshFileFromAnyTimeZoneCentresTheFirstWindow) {
    constexpr std::int64_t kNewYear2011Utc = 1293840000;
    struct Case {
        int writerOffsetMinutes, pcOffsetMinutes;
    };
    const Case cases[] = {{0, 540},    {540, 0},    {0, -300},  {-600, 540}, {840, -720},
                          {-720, 840}, {345, 60},   {570, -210}, {60, 60},   {0, 0}};
    for (const Case& c : cases) {
        const auto mark = static_cast<std::int32_t>(kNewYear2011Utc - c.writerOffsetMinutes * 60);
        sim.utcOffsetSeconds = c.pcOffsetMinutes * 60;
        WriteSettings({{S::kTimeClosed, mark}, {S::kWindowX, 0}, {S::kWindowY, 0}});
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        view.pos = {0, 0};
        Start();
        EXPECT_EQ(view.pos, (Point{517, 271})) << "written at UTC" << c.writerOffsetMinutes / 60.0 << ", read at UTC"
                                               << c.pcOffsetMinutes / 60.0;
        dlg->OnLButtonDblClk();
        dlg->OnLButtonDblClk();
        EXPECT_EQ(view.pos, (Point{517, 271})) << "double click, read at UTC" << c.pcOffsetMinutes / 60.0;
        // A quit from the tray saves the centre with the close time.
        dlg->OnCommand(ID_QUIT);
        EXPECT_EQ(SettingAt(S::kWindowX), 517);
        EXPECT_EQ(SettingAt(S::kWindowY), 271);
    }
}

TEST_F(WindowTest, ACloseTimeNearTheMarkButNoZonesMidnightKeepsTheSavedPlace) {
    constexpr std::int64_t kNewYear2011Utc = 1293840000;
    // Not a whole quarter hour away from midnight UTC, or further than any zone:
    // a time the program itself saved, the window goes where it was.
    for (const std::int64_t closed : {kNewYear2011Utc + 7 * 60, kNewYear2011Utc - 14 * 3600 - 900,
                                      kNewYear2011Utc + 14 * 3600 + 900, kNewYear2011Utc - 1, std::int64_t{1000}}) {
        sim.utcOffsetSeconds = 9 * 3600;
        WriteSettings({{S::kTimeClosed, static_cast<std::int32_t>(closed)}, {S::kWindowX, 40}, {S::kWindowY, 50}});
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        Start();
        EXPECT_EQ(view.pos, (Point{40, 50})) << "closed at " << closed;
    }
}

TEST_F(WindowTest, MovesAreRememberedOnlyWhileVisibleAndDisarmed) {
    WriteSettings({{S::kTimeClosed, 1000}});
    Start();
    view.pos = {100, 100};
    dlg->OnMove();
    EXPECT_EQ(dlg->m_ptWindow, (Point{100, 100}));
    dlg->m_bArmed = 1;
    view.pos = {200, 200};
    dlg->OnMove();
    EXPECT_EQ(dlg->m_ptWindow, (Point{100, 100}));
    dlg->m_bArmed = 0;
    view.minimized = true;
    // view.pos is still (200, 200), so a move recorded while minimised would show.
    dlg->OnMove();
    EXPECT_EQ(dlg->m_ptWindow, (Point{100, 100}));
}

TEST_F(WindowTest, AboutOpensOnlyFromItsSystemCommand) {
    WriteSettings();
    Start();
    dlg->OnSysCommand(0xF060);
    EXPECT_EQ(view.aboutShown, 0);
    dlg->OnSysCommand(16);
    // Windows uses the low four bits of a system command itself, so they must not affect the
    // match: 0x13 & 0xFFF0 is 16.
    dlg->OnSysCommand(16 | 0x3);
    EXPECT_EQ(view.aboutShown, 2);
}

TEST_F(WindowTest, DestroyReleasesTheTimedTablesOnce) {
    WriteSettings({{S::kTimedLaunchState, 2}});
    Start();
    EXPECT_EQ(dlg->m_pTimedTables, nullptr);
    // The tables are held and let go again before the close, so OnDestroy has to cope with that
    // and leave the pointer null.
    dlg->HoldTimedTables(true);
    dlg->HoldTimedTables(false);
    dlg->OnClose();
    dlg->OnDestroy();
    EXPECT_EQ(dlg->m_pTimedTables, nullptr);
}

}  // namespace
}  // namespace kal
