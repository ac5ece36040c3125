// The tick on the virtual clock: the deadline, the extend prompt, the quit
// notice, the idle display and the gate.
#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

class TickTest : public ProgramTest {
protected:
    // Starts at hh:mm:ss with a 30-minute countdown and arms a deadline at dh:dm.
    void ArmAt(int hour, int minute, int second, int dh, int dm, int choice = 0) {
        SetClock(hour, minute, second);
        WriteSettings({{S::kCountdownChoice, choice}, {S::kShutdownMode, 1}});
        Start();
        Tick();
        view.texts[IDC_HOUR_EDIT] = std::to_string(dh);
        view.texts[IDC_MINUTE_EDIT] = std::to_string(dm);
        view.radio = 1;
        dlg->OnSet(false);
        ASSERT_TRUE(dlg->m_bArmed);
    }
    LocalTime Clock() { return sim.ToLocal(sim.Now()); }
};

TEST_F(TickTest, DeadlineTodayOrTomorrow) {
    // Armed at 23:50 for 00:10: twenty minutes later.
    ArmAt(23, 50, 0, 0, 10);
    TickUntil(0, 9, 59);
    EXPECT_EQ(sim.shutdownRequests, 0);
    TickUntil(0, 10, 0);
    Tick(9);
    EXPECT_GE(sim.shutdownRequests, 1);  // every tick of the deadline second may ask again
    EXPECT_EQ(view.texts[IDC_CLOCK], "00:10:00");
}

TEST_F(TickTest, ArmedInsideTheDeadlineMinuteWaitsForTomorrow) {
    ArmAt(22, 0, 20, 22, 0);
    Tick(600);  // to 22:01:20
    EXPECT_EQ(sim.shutdownRequests, 0);
    sim.SetLocalTime(2026, 12, 16, 21, 59, 59);
    Tick(10);
    EXPECT_GE(sim.shutdownRequests, 1);
}

TEST_F(TickTest, ExtendPromptMovesTheDeadlineByTheCountdownFromThePromptTime) {
    ArmAt(22, 50, 0, 23, 0);
    int prompts = 0;
    view.continueAnswer = [&] {
        ++prompts;
        EXPECT_EQ(Clock().second, 0);
        Tick(30);  // answered a few seconds later; the new deadline still counts from the prompt
        return static_cast<int>(IDYES);
    };
    TickUntil(22, 58, 0);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(view.continueCaptions.at(0), "Kalvoreth");
    EXPECT_EQ(sim.beeps, 1);
    EXPECT_EQ(view.texts[IDC_HOUR_EDIT], "23");
    EXPECT_EQ(view.texts[IDC_MINUTE_EDIT], "27");
    TickUntil(23, 0, 5);
    EXPECT_EQ(sim.shutdownRequests, 0);
    EXPECT_TRUE(view.quitCaptions.empty());
    view.continueAnswer = [&] {
        ++prompts;
        EXPECT_EQ(Clock().hour, 23);
        EXPECT_EQ(Clock().minute, 24);
        return static_cast<int>(IDNO);
    };
    TickUntil(23, 24, 1);
    EXPECT_EQ(prompts, 2);
}

TEST_F(TickTest, YesWithCtrlTurnsThePromptOffAndCtrlPlus30mTurnsItBackOn) {
    ArmAt(22, 50, 0, 23, 0);
    int prompts = 0;
    view.continueAnswer = [&] {
        ++prompts;
        view.ctrl = true;
        return static_cast<int>(IDYES);
    };
    TickUntil(22, 57, 1);
    view.ctrl = false;
    EXPECT_EQ(dlg->m_bExtendPromptEnabled, 0);
    TickUntil(23, 24, 1);
    EXPECT_EQ(prompts, 1);  // no prompt for the moved deadline
    EXPECT_EQ(view.quitCaptions.size(), 0u);
    view.ctrl = true;
    dlg->OnCommand(ID_PLUS_30M);  // 23:27 -> 23:57
    view.ctrl = false;
    EXPECT_EQ(dlg->m_bExtendPromptEnabled, 1);
    TickUntil(23, 54, 1);
    EXPECT_EQ(prompts, 2);
}

TEST_F(TickTest, UnansweredPromptLetsTheQuitNoticeOpenFromANestedTick) {
    ArmAt(22, 50, 0, 23, 0);
    bool promptOpen = false;
    view.continueAnswer = [&] {
        promptOpen = true;
        Tick(1650);  // the prompt answers No by itself after 165 s, at the quit notice's second
        promptOpen = false;
        return static_cast<int>(IDNO);
    };
    bool noticeOpenedInsidePrompt = false;
    view.quitAnswer = [&] {
        noticeOpenedInsidePrompt = promptOpen;
        EXPECT_EQ(Clock().minute, 59);
        EXPECT_EQ(Clock().second, 45);
        return static_cast<int>(IDOK);
    };
    TickUntil(23, 0, 0);
    Tick();
    EXPECT_TRUE(noticeOpenedInsidePrompt);
    EXPECT_EQ(view.continueCaptions.size(), 1u);
    EXPECT_EQ(view.quitCaptions.size(), 1u);
    EXPECT_GE(sim.shutdownRequests, 1);
}

TEST_F(TickTest, CancelOnTheQuitNoticeDisarmsAndShowsTheWindow) {
    ArmAt(22, 50, 0, 23, 0);
    view.quitAnswer = [] { return static_cast<int>(IDCANCEL); };
    TickUntil(23, 0, 30);
    EXPECT_EQ(dlg->m_bArmed, 0);
    EXPECT_TRUE(view.visible);
    EXPECT_FALSE(view.minimized);
    EXPECT_EQ(sim.shutdownRequests, 0);
    EXPECT_EQ(view.continueCaptions.size(), 1u);  // the extend prompt came (and said No)
}

TEST_F(TickTest, EmptiedHourEditStopsTheClockAndThePowerOff) {
    ArmAt(22, 50, 0, 23, 0);
    Tick();
    const std::string clock = view.texts[IDC_CLOCK];
    view.texts[IDC_HOUR_EDIT] = "";
    TickUntil(23, 1, 0);
    EXPECT_EQ(view.texts[IDC_CLOCK], clock);
    EXPECT_EQ(sim.shutdownRequests, 0);
    EXPECT_TRUE(view.continueCaptions.empty());
    view.texts[IDC_HOUR_EDIT] = "23";
    Tick();
    EXPECT_EQ(view.texts[IDC_CLOCK], "23:01:00");
}

TEST_F(TickTest, IdleEditsFollowTheClockAndTheIndicatorFollowsTheFlags) {
    SetClock(21, 10, 0);
    WriteSettings({{S::kCountdownChoice, 1}});
    Start();
    TickUntil(21, 11, 0);
    Tick();
    EXPECT_EQ(view.texts[IDC_HOUR_EDIT], "22");
    EXPECT_EQ(view.texts[IDC_MINUTE_EDIT], "11");
    EXPECT_EQ(view.indicator, view.buttonFace);
    dlg->m_bAfterSwitchTime = 1;
    Tick();
    EXPECT_EQ(view.indicator, (Rgb{160, 160, 160}));
    dlg->OnCommand(ID_TOGGLE_STARTUP_WAIT);
    dlg->m_bStartupWait = 1;  // the start-up standby commands come with the start-up sequence
    Tick();
    EXPECT_EQ(view.indicator, (Rgb{0, 0, 0}));
}

TEST_F(TickTest, SwitchTimeRunFiresOnceInLaunchModeAndShowsTheWindow) {
    SetClock(11, 59, 0);
    WriteSettings({{S::kStartupRegistered, 1}, {S::kAfterSwitchTime, 1}, {S::kStartupWait, 1},
                   {S::kSwitchHour, 12}, {S::kLinkMode, 0}});
    Start();
    view.checks[IDC_STARTUP] = true;
    Tick();
    dlg->m_bArmed = 1;
    TickUntil(12, 1, 0);  // the run itself waits a few seconds
    EXPECT_EQ(dlg->m_bSwitchRunPending, 0);
    EXPECT_EQ(sim.inputs.size(), 1u);  // one run: its final wheel event
    EXPECT_EQ(dlg->m_bArmed, 0);  // LAUNCH mode: the window comes back
}

TEST_F(TickTest, WaitMillisecondsRenewsTheReferenceTime) {
    WriteSettings();
    Start();
    const Time before = dlg->m_timeNow;
    dlg->WaitMilliseconds(5000);
    EXPECT_EQ(dlg->m_timeNow, before + 5);
}

}  // namespace
}  // namespace kal
