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
