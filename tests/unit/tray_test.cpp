// The tray icon's tip and popups, the context menus of the four controls,
// and the suspend and resume notifications.
#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;
constexpr int kLeft = 513, kRight = 516;

class TrayTest : public ProgramTest {
protected:
    // Needs at least one popup to have been recorded: back() on an empty vector is undefined.
    std::vector<std::string> LastMenu() { return ScriptedView::Texts(view.menus.back().items); }
};

TEST_F(TrayTest, TipCountsTheMinutesLeftWhileArmed) {
    StartAt(10, 0);
    struct Case {
        int hour, minute;
        const char* tip;
    };
    dlg->m_bArmed = 1;
    // The clock stands at 10:00 and the tip is the way forward to the edit time, modulo a day:
    // 11:15 is 75 minutes, shown as "1 h 15 m", an equal time gives 0 and not 24 hours, and 9:59
    // wraps round to 1439 minutes, "23 h 59 m".
    for (const Case& c : {Case{10, 7, "7 m"}, Case{11, 15, "1 h 15 m"}, Case{10, 0, "0 m"}, Case{9, 59, "23 h 59 m"}}) {
        dlg->m_nEditHour = c.hour;
        dlg->m_nEditMinute = c.minute;
        dlg->OnTrayNotify(512);
        EXPECT_EQ(view.trayTip, c.tip);
    }
    dlg->m_bArmed = 0;
    dlg->OnTrayNotify(512);
    EXPECT_EQ(view.trayTip, "Kalvoreth");
    EXPECT_TRUE(view.menus.empty());  // moves only refresh
}

TEST_F(TrayTest, PopupsByStateAndButton) {
    StartAt(10, 0, {{S::kTimedLaunchState, 2}});
    dlg->OnTrayNotify(kLeft);
    EXPECT_EQ(LastMenu(), std::vector<std::string>{"終了"});
    dlg->OnTrayNotify(kRight);
    EXPECT_EQ(LastMenu(), std::vector<std::string>{"終了"});
    dlg->m_bArmed = 1;
    // Disarmed, both buttons gave the same single entry. Armed, they part: the left one opens the
    // link file's popup, the right one the timer's.
    dlg->OnTrayNotify(kLeft);
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"link_path.txtを開く", "link_path.txtを入れ替える", "LAUNCH", "+30m"}));
    dlg->OnTrayNotify(kRight);
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"時間の指定", "時間指定起動させる", "終了"}));
    // The ids are checked beside the texts because the id is what a chosen entry hands back as its
    // command.
    EXPECT_EQ(ScriptedView::Ids(view.menus.back().items), (std::vector<int>{32775, 32776, 32778}));
    // Waiting for the switch time after a start with the PC: popup 3.
    dlg->m_nTimedLaunchState = 0;
    // The edit and switch times are set so that only the switch time still lies ahead. In this
    // state the right button's popup gains a fourth entry, 起動待機させる.
    dlg->m_bStartupRegistered = dlg->m_bAfterSwitchTime = 1;
    dlg->m_nStartupMode = STARTUP_MODE_WAIT_SWITCH;
    dlg->m_nEditHour = 9;  // edit 09:00, switch 12:00, now 10:00
    dlg->OnTrayNotify(kRight);
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"時間の指定", "時間指定起動させない", "起動待機させる", "終了"}));
    // Only the switch time moves, from 12:00 to 09:30. With the clock at 10:00 it now lies behind,
    // so the popup falls from four entries to three.
    dlg->m_nSwitchHour = 9;
    dlg->m_nSwitchMinute = 30;  // the switch time has passed
    dlg->OnTrayNotify(kRight);
    EXPECT_EQ(LastMenu().size(), 3u);
    EXPECT_GE(view.foregrounds, 1);
}

TEST_F(TrayTest, ATrayHostThatGoesAwayAndComesBackIsFollowed) {
    StartAt(10, 0);
    // An ASSERT, since every later step builds on an icon that was really added at the start.
    ASSERT_TRUE(dlg->m_bTrayIconAdded);
    dlg->OnCommand(IDC_SET);
    ASSERT_FALSE(view.visible);
    // The host goes: the window hidden in it is minimised, and SET minimises.
    dlg->OnTrayHostChanged(false);
    EXPECT_FALSE(dlg->m_bTrayIconAdded);
    EXPECT_TRUE(view.visible && view.minimized);
    // ID_SPECIFY_TIME brings the window back to its normal state, whether it was hidden or
    // minimised, so it also serves as the reset between the steps below.
    dlg->OnCommand(ID_SPECIFY_TIME);
    EXPECT_TRUE(view.visible && !view.minimized);
    view.trayAccepts = false;  // no host: the shell refuses the icon
    dlg->OnCommand(IDC_SET);
    EXPECT_TRUE(view.visible && view.minimized);
    // Not asked again on a clock: the view tells when a host comes.
    const int adds = view.trayAdds;
    Tick(30);
    EXPECT_EQ(view.trayAdds, adds);
    // A host comes: the icon is added again, and SET hides into it.
    view.trayAccepts = true;
    dlg->OnTrayHostChanged(true);
    EXPECT_TRUE(dlg->m_bTrayIconAdded);
    // Exactly one more than before: the host's arrival causes a single add, without a tick or a
    // command in between.
    EXPECT_EQ(view.trayAdds, adds + 1);
    dlg->OnCommand(ID_SPECIFY_TIME);
    dlg->OnCommand(IDC_SET);
    EXPECT_FALSE(view.visible);
    // A window shown normally stays as it is when the host goes.
    dlg->OnCommand(ID_SPECIFY_TIME);
    dlg->OnTrayHostChanged(false);
    EXPECT_TRUE(view.visible && !view.minimized);
}

TEST_F(TrayTest, TheIconsMenuIsTheRightButtonsPopupKeptCurrent) {
    StartAt(10, 0, {{S::kTimedLaunchState, 2}});
    // Guards the back() calls below, which need a menu already sent at the start.
    ASSERT_FALSE(view.trayMenus.empty());
    EXPECT_EQ(ScriptedView::Texts(view.trayMenus.back()), std::vector<std::string>{"終了"});
    // SET arms the program. The new menu is looked for only after a tick, as it is after each
    // command below.
    dlg->OnCommand(IDC_SET);
    Tick();
    EXPECT_EQ(ScriptedView::Texts(view.trayMenus.back()),
              (std::vector<std::string>{"時間の指定", "時間指定起動させる", "終了"}));
    EXPECT_EQ(ScriptedView::Ids(view.trayMenus.back()), (std::vector<int>{32775, 32776, 32778}));
    const std::size_t sent = view.trayMenus.size();
    Tick(5);
    EXPECT_EQ(view.trayMenus.size(), sent);  // unchanged entries are not sent again
    dlg->OnCommand(ID_TOGGLE_TIMED_LAUNCH);
    Tick();
    // The entry names what choosing it would do, not the present state, so the toggle turns させる
    // into させない.
    EXPECT_EQ(ScriptedView::Texts(view.trayMenus.back())[1], "時間指定起動させない");
    // Specifying a time disarms again, which brings back the one-entry menu of the start.
    dlg->OnCommand(ID_SPECIFY_TIME);
    Tick();
    EXPECT_EQ(ScriptedView::Texts(view.trayMenus.back()), std::vector<std::string>{"終了"});
}

TEST_F(TrayTest, ChosenTrayCommandRuns) {
    StartAt(10, 0);
    dlg->m_bArmed = 1;
    view.visible = false;
    // Plays the user's pick by returning the first entry's id. No OnCommand is called here, so the
    // effects below show that OnTrayNotify itself runs the chosen command.
    view.menuAnswer = [](const std::vector<MenuItem>& items) { return items.front().id; };  // 時間の指定
    dlg->OnTrayNotify(kRight);
    EXPECT_EQ(dlg->m_bArmed, 0);
    EXPECT_TRUE(view.visible);
}

TEST_F(TrayTest, ContextMenusOfTheFourControls) {
    StartAt(10, 0, {{S::kLinkMode, 1}});
    // LINK and STARTUP share their x range and differ only in y, so the cursor at (70, 30) and at
    // (70, 5) must open different menus.
    view.controlRects = {{IDC_SETTIME_RADIO, {10, 10, 50, 20}},
                         {IDC_LINK, {60, 10, 90, 60}},
                         {IDC_STARTUP, {60, 0, 90, 9}},
                         {IDC_SET, {10, 100, 50, 120}}};
    struct Case {
        Point at;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {{20, 15}, {"現在の時刻に設定する", "リセット", "自動延長機能を有効にする"}},
        {{70, 30}, {"LAUNCHにする", "link_path.txtを開く", "link_path.txtを入れ替える", "LAUNCH"}},
        {{70, 5}, {"切替時刻後に機能させる", "各種時間の設定", "LINKを機能させない", "起動待機させる"}},
        {{20, 110}, {"シャットダウン", "休止状態"}},
    };
    for (const Case& c : cases) {
        view.cursor = c.at;
        dlg->OnContextMenu();
        EXPECT_EQ(LastMenu(), c.items);
    }
    dlg->m_bLinkMode = 0;
    // Turns over the flags behind the switching entries. Each entry offers the opposite of the
    // present state, so their wording must turn over too, and the LINK menu loses its last entry,
    // LAUNCH, once link mode is off.
    dlg->m_bAutoExtend = dlg->m_bAfterSwitchTime = dlg->m_bStartupLinkOff = dlg->m_bStartupWait = 1;
    view.cursor = {70, 30};
    dlg->OnContextMenu();
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"LINKにする", "link_path.txtを開く", "link_path.txtを入れ替える"}));
    view.cursor = {70, 5};
    dlg->OnContextMenu();
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"常時機能させる", "各種時間の設定", "LINKを機能させる", "起動待機させない"}));
    view.cursor = {20, 15};
    dlg->OnContextMenu();
    EXPECT_EQ(LastMenu().back(), "自動延長機能を無効にする");
    // The count is compared because LastMenu() would still return the previous menu when nothing
    // opens.
    const auto count = view.menus.size();
    view.cursor = {200, 200};  // outside the four controls
    dlg->OnContextMenu();
    EXPECT_EQ(view.menus.size(), count);
}

TEST_F(TrayTest, SuspendStopsTheTickAndResumeRestartsItAsAStartUpRun) {
    // Both fields start at 0, so the 2 and the 1 found after the resume can only have come from
    // the file written during the suspend.
    StartAt(10, 0, {{S::kCountdownChoice, 0}, {S::kStartupWait, 0}});
    dlg->m_bArmed = 1;
    dlg->OnPowerBroadcast(PBT_SUSPEND);
    EXPECT_FALSE(view.timerRunning);
    // Meanwhile the file says otherwise: the resume re-reads three fields.
    dir.Write("settings.txt", SettingsBytes({{S::kCountdownChoice, 2}, {S::kStartupWait, 1}, {S::kSwitchHour, 3}}));
    // An hour passes while suspended, so a time worked out from the old clock would show up below.
    SetClock(11, 0, 0);
    dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND);
    EXPECT_TRUE(view.timerRunning);
    EXPECT_EQ(dlg->m_nCountdownChoice, 2);
    EXPECT_EQ(dlg->m_bStartupWait, 1);
    EXPECT_EQ(dlg->m_nSwitchHour, 12);  // not re-read
    EXPECT_EQ(dlg->m_timeNow, sim.Now());
    // 12:30 is 90 minutes after the new clock of 11:00. Counted from the old 10:00 it would read
    // 11:30, so the clock has to be read again before the fields are filled.
    EXPECT_EQ(view.texts[IDC_HOUR_EDIT] + ":" + view.texts[IDC_MINUTE_EDIT], "12:30");
    // The sum is 3 only when all three flags are 1. The next tick has to clear the last two;
    // m_bResumeRun is left out of that second check.
    EXPECT_EQ(dlg->m_bResumeRun + dlg->m_bResumed + dlg->m_bStartupPending, 3);
    Tick();
    EXPECT_EQ(dlg->m_bResumed + dlg->m_bStartupPending, 0);  // the sequence ran on the next tick
}

TEST_F(TrayTest, ResumeWithoutSettingsLeavesTheTickStopped) {
    StartAt(10, 0);
    dlg->m_bArmed = 1;
    dlg->OnPowerBroadcast(PBT_SUSPEND);
    // Without the file the re-read at the resume fails. The user is told, the timer stays stopped
    // and no start-up sequence is left pending for a later tick.
    std::remove(dir.File("settings.txt").c_str());
    dlg->OnPowerBroadcast(PBT_RESUME_STANDBY);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"settings.txtが開けません"});
    EXPECT_FALSE(view.timerRunning);
    EXPECT_EQ(dlg->m_bStartupPending, 0);
}

}  // namespace
}  // namespace kal
