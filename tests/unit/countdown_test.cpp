// The countdown commands, SET and "+30m", and auto-extend at a resume.
#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

// The tests call the dialog's command handlers directly and read the outcome from the scripted
// view, the simulated clock and the dialog's own members. StartAt brings the program up at a given
// time with given settings; a test then fills the edits and the radio before IDC_SET or OnSet,
// because those take the deadline from them. The view and the simulation collect messages and
// power-off counts over a whole test, so a loop must clear them or look only at the last entry.
// AutoExtendTest adds a suspend and a resume on top of the same start.
class CountdownTest : public ProgramTest {
protected:
    std::string Edits() { return view.texts[IDC_HOUR_EDIT] + ":" + view.texts[IDC_MINUTE_EDIT]; }
};

TEST_F(CountdownTest, PresetsRememberTheSetTimeAndTheRadioBringsItBack) {
    StartAt(21, 10, {{S::kPowerOffKind, 1}, {S::kSavedSetHour, 7}});
    EXPECT_EQ(Edits(), "7:0");
    dlg->OnCommand(IDC_30M);
    EXPECT_EQ(view.radio, 0);
    EXPECT_EQ(view.texts[IDC_COUNTDOWN_RADIO], "30m後に電源を切る");
    EXPECT_EQ(Edits(), "21:40");
    // The second preset counts from the clock, not from the end already shown: 21:10 plus 90
    // minutes is 22:40, where adding to the shown 21:40 would give 23:10.
    dlg->OnCommand(IDC_1H30M);
    EXPECT_EQ(Edits(), "22:40");
    EXPECT_EQ(dlg->m_nCountdownChoice, 2);
    // Both presets have overwritten the edits by now, so 7:0 can only come back from the
    // remembered set time.
    dlg->OnCommand(IDC_SETTIME_RADIO);
    EXPECT_EQ(view.radio, 1);
    EXPECT_EQ(Edits(), "7:0");
    EXPECT_EQ(dlg->m_bArmed, 0);  // presets never arm
}

TEST_F(CountdownTest, ClickingIntoAnEditTurnsTheShownEndIntoTheSetTime) {
    StartAt(21, 10, {{S::kCountdownChoice, 2}});
    dlg->OnMinuteEditFocus();
    EXPECT_EQ(view.radio, 1);
    // Choice 2 is the 1 h 30 m preset, so 21:10 shows 22:40, and the focus alone copies that into
    // the set time.
    EXPECT_EQ(dlg->m_nSetHour, 22);
    EXPECT_EQ(dlg->m_nSetMinute, 40);
    dlg->OnCommand(ID_SET_TO_NOW);
    EXPECT_EQ(Edits(), "21:10");
    dlg->OnCommand(ID_RESET_SET_TIME);
    EXPECT_EQ(Edits(), "0:0");
}

TEST_F(CountdownTest, MinuteSpinCarriesIntoTheHour) {
    StartAt(10, 0);
    struct Case {
        const char *hour, *minute;
        int pos, delta;
        const char* hourAfter;
    };
    // The handler gets the minute's position before the change and the delta, and touches the hour
    // only when the sum leaves 0 to 59. 59 + 1 carries up (23 wraps to 0, 5 becomes 6), 0 - 1
    // borrows (0 wraps to 23), and 30 + 1 leaves the hour at 5.
    for (const Case& c : {Case{"23", "59", 59, 1, "0"}, Case{"0", "0", 0, -1, "23"}, Case{"5", "30", 30, 1, "5"},
                          Case{"5", "59", 59, 1, "6"}}) {
        view.texts[IDC_HOUR_EDIT] = c.hour;
        view.texts[IDC_MINUTE_EDIT] = c.minute;
        dlg->OnMinuteSpinDelta(c.pos, c.delta);
        EXPECT_EQ(view.texts[IDC_HOUR_EDIT], c.hourAfter) << c.hour << ":" << c.minute;
    }
}

TEST_F(CountdownTest, SetArmsAndSendsTheWindowToTheTray) {
    StartAt(21, 10, {{S::kCountdownChoice, 1}});
    // SET comes at 21:10:40, yet the edits and later the tip show whole minutes: 22:10 and one
    // hour.
    sim.Advance(40 * 1000);
    dlg->OnCommand(IDC_SET);
    EXPECT_EQ(dlg->m_bArmed, 1);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(Edits(), "22:10");
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.trayTip, "Kalvoreth");  // refreshed on the next tick
    Tick();
    EXPECT_EQ(view.trayTip, "1 h 0 m");
}

TEST_F(CountdownTest, SetWithAnInvalidEditRefusesWithAMessage) {
    StartAt(21, 10);
    // An empty text, an hour past 23, digits with a letter after them and a negative number are
    // all refused, and nothing is armed.
    for (const char* bad : {"", "24", "1a", "-1"}) {
        view.messages.clear();
        view.texts[IDC_HOUR_EDIT] = bad;
        dlg->OnCommand(IDC_SET);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"適切な値を入力してください"}) << bad;
        EXPECT_EQ(dlg->m_bArmed, 0);
    }
}

TEST_F(CountdownTest, SetOnTheCurrentMinuteAsksFirst) {
    StartAt(21, 10, {{S::kShutdownMode, 1}});
    view.radio = 1;
    view.texts[IDC_HOUR_EDIT] = "21";
    view.texts[IDC_MINUTE_EDIT] = "10";
    // Answering No must leave no trace: nothing armed, no power-off, and the window still on
    // screen.
    view.messageAnswer = [](const ScriptedView::Message&) { return static_cast<int>(IDNO); };
    dlg->OnCommand(IDC_SET);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"終了しますか？"});
    EXPECT_EQ(view.messages[0].flags, MB_YESNO | MB_SETFOREGROUND);
    EXPECT_EQ(dlg->m_bArmed, 0);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(sim.shutdownRequests, 0);
    view.messageAnswer = nullptr;  // Yes
    dlg->OnCommand(IDC_SET);
    EXPECT_EQ(sim.shutdownRequests, 1);
    EXPECT_EQ(dlg->m_bArmed, 1);
    // The list run arms without asking.
    dlg->m_bArmed = 0;
    // OnSet(false) skips the question even though the clock still stands on the set minute. The
    // counts stay at one shutdown and two messages, both from the commands above.
    dlg->OnSet(false);
    EXPECT_EQ(sim.shutdownRequests, 1);
    EXPECT_EQ(view.messages.size(), 2u);
}

// SET on the current minute, はい, in hibernation mode: afterwards the program is
// as after the deadline's hibernation. A refused one leaves it shown and
// disarmed, not armed for the same time tomorrow.
TEST_F(CountdownTest, SetOnTheCurrentMinuteWithHibernationEndsAsTheDeadlineDoes) {
    const struct {
        const char* name;
        bool hibernates;
        int linkMode, registered;
        int armed;  // afterwards
        bool shown;
    } cases[] = {
        {"refused, LAUNCH mode", false, 0, 1, 0, true},
        {"refused, LINK mode, registered", false, 1, 1, 0, true},
        {"done, LAUNCH mode", true, 0, 1, 0, true},
        {"done, LINK mode, registered: armed for tomorrow", true, 1, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps the armed state of the last one out; the view is
        // shared.
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        sim.hibernations = 0;
        sim.hibernateSucceeds = c.hibernates;
        StartAt(21, 10, {{S::kShutdownMode, 0}, {S::kLinkMode, c.linkMode}, {S::kStartupRegistered, c.registered}});
        view.checks[IDC_STARTUP] = c.registered != 0;
        view.radio = 1;
        view.texts[IDC_HOUR_EDIT] = "21";
        view.texts[IDC_MINUTE_EDIT] = "10";
        dlg->OnCommand(IDC_SET);
        EXPECT_EQ(MessageTexts().back(), "終了しますか？");
        EXPECT_EQ(sim.hibernations, 1);
        EXPECT_EQ(sim.shutdownRequests, 0);
        EXPECT_EQ(dlg->m_bArmed, c.armed);
        EXPECT_EQ(view.visible && !view.minimized, c.shown);
        // The deadline check runs on these ticks too, and must not hibernate a second time for the
        // time SET has just handled.
        Tick(20);
        EXPECT_EQ(sim.hibernations, 1);
        EXPECT_EQ(dlg->m_bArmed, c.armed);
    }
}

TEST_F(CountdownTest, Plus30mCrossesMidnightAndReopensBothPrompts) {
    StartAt(23, 0);
    view.texts[IDC_HOUR_EDIT] = "23";
    view.texts[IDC_MINUTE_EDIT] = "45";
    view.radio = 1;
    dlg->OnSet(false);
    // Both flags are set by hand, as if the prompts for 23:45 had been shown. The move to 0:15
    // must clear them, or the new deadline would come without its prompts.
    dlg->m_bExtendPromptShown = dlg->m_bQuitPromptShown = 1;
    dlg->OnCommand(ID_PLUS_30M);
    EXPECT_EQ(Edits(), "0:15");
    EXPECT_EQ(dlg->m_bExtendPromptShown + dlg->m_bQuitPromptShown, 0);
    EXPECT_EQ(dlg->m_nPowerOffKind, 1);
}

class AutoExtendTest : public CountdownTest {
protected:
    // Saved set time 23:00, non-start 05:00, armed, resumed at hh:mm.
    void ResumeAt(int hour, int minute, int autoExtend) {
        StartAt(12, 0, {{S::kPowerOffKind, 1}, {S::kSavedSetHour, 23}, {S::kAutoExtend, autoExtend},
                        {S::kNonStartHour, 5}});
        dlg->m_bArmed = 1;
        // The clock is moved before the suspend, so the resume finds hh:mm at once, with no sleep
        // in between.
        SetClock(hour, minute, 0);
        dlg->OnPowerBroadcast(PBT_SUSPEND);
        dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND);
    }
};

TEST_F(AutoExtendTest, MovesATimeThatIsTooCloseOrPassed) {
    struct Case {
        int hour, minute, autoExtend;
        const char* edits;
    };
    // 22:45 is 15 minutes before 23:00, too close, and 23:10 is past it; both get the clock plus
    // 30 minutes, 23:15 and 23:40. At 22:20 there are 40 minutes left and the time stays, as it
    // does with the setting off.
    for (const Case& c : {Case{22, 45, 1, "23:15"}, Case{23, 10, 1, "23:40"}, Case{22, 20, 1, "23:0"},
                          Case{22, 45, 0, "23:0"}}) {
        ResumeAt(c.hour, c.minute, c.autoExtend);
        EXPECT_EQ(Edits(), c.edits) << c.hour << ":" << c.minute;
        EXPECT_EQ(view.radio, 1);
        // Only the shown deadline moves. The set time stays 23:00, so one late evening does not
        // shift it for good.
        EXPECT_EQ(dlg->m_nSetHour, 23);
        EXPECT_EQ(dlg->m_nSetMinute, 0);
    }
}

}  // namespace
}  // namespace kal
