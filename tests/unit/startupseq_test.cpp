// The start-up sequence: the catch-up after a resume or a start with the PC,
// the shortcut check, the end of each start-up mode, and the wait dialog's fields.
#include "Fixture.h"
#include "WaitFields.h"

namespace kal {
namespace {

using S = SettingsFile;

// The SequenceTest cases put a list and a settings file on disk, start the dialog on the simulated
// clock and compare what it launched, clicked, scrolled and reported. ResumeWith carries the
// catch-up cases: an early start, a clock jump, then a suspend and resume whose work is done
// inside one tick. The parsing table needs no program and calls the wait field functions directly.
class SequenceTest : public ProgramTest {
protected:
    // Runs at hh:mm:00 with the list, then resumes (resume wait `wait` s, no pause).
    void ResumeWith(const std::string& list, int hour, int minute, int wait = 30) {
        SetClock(8, 0, 0);
        // The thousands hold the wait and the lower three digits the pause, so 30 s gives 30000
        // and a pause of zero.
        WriteSettings({{S::kWaitResumeSetting, wait * 1000}, {S::kLinkMode, 0}, {S::kWaitNormalSetting, 0}});
        dir.Write("link_path.txt", list);
        Start();
        Tick();
        // The first tick may already have opened an 08:00:00 entry; clearing leaves just what the
        // resume causes.
        sim.inputs.clear();
        sim.launches.clear();
        // The clock jumps without a tick, so entries between 08:00 and the new time are passed
        // over and left to the resume.
        SetClock(hour, minute, 0);
        dlg->OnPowerBroadcast(PBT_SUSPEND);
        dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND);
        // Taken before the tick, because the whole wait runs within it and offsets must count from
        // the resume.
        t0 = sim.nowMs;
        Tick();
    }
    std::vector<std::string> Launched() {
        std::vector<std::string> out;
        for (const auto& l : sim.launches) out.push_back(l.target);
        return out;
    }
    std::int64_t t0 = 0;
};

// At 10:00 the next entry is the WAIT line, which makes the program go back to A and the wheel
// line after it. The click comes one second before the 30 s wait ends.
TEST_F(SequenceTest, ResumeCatchesUpThroughAWaitMarker) {
    ResumeWith("A 08:00:00\r\nW005d 08:00:05\r\nWAIT 12:00:00", 10, 0);
    EXPECT_EQ(Launched(), std::vector<std::string>{"A"});
    ASSERT_EQ(sim.inputs.size(), 3u);
    EXPECT_EQ(sim.inputs[0].atMs - t0, 29000);  // at 10:00:29
    // Each wheel step is 120 and down is negative, so W005d gives 5 * -120 = -600.
    EXPECT_EQ(sim.inputs[2].a, -600);
    EXPECT_EQ(dlg->m_bResumed + dlg->m_bResumeRun, 0);
    EXPECT_EQ(dlg->m_bSequenceReady, 1);
}

// The same list with an ordinary entry in place of WAIT: A and its wheel line stay missed.
TEST_F(SequenceTest, WithoutTheWaitMarkerNothingIsCaughtUp) {
    ResumeWith("A 08:00:00\r\nW005d 08:00:05\r\nB 12:00:00", 10, 0);
    EXPECT_TRUE(Launched().empty());
    EXPECT_TRUE(sim.inputs.empty());
}

// X at 10:00:10 lies inside the 30 s wait from 10:00:00, so the resume run takes it and the W002u
// behind it, 2 * 120 = 240.
TEST_F(SequenceTest, AnItemDueWithinTheWaitIsTheAnchor) {
    ResumeWith("X 10:00:10\r\nW002u 10:00:11\r\nY 10:05:00", 10, 0);
    EXPECT_EQ(Launched(), std::vector<std::string>{"X"});
    ASSERT_EQ(sim.inputs.size(), 3u);
    EXPECT_EQ(sim.inputs[2].a, 240);
    TickUntil(10, 0, 40);
    EXPECT_EQ(Launched(), std::vector<std::string>{"X"});  // not launched again at its time
    TickUntil(10, 5, 1);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"X", "Y"}));
}

TEST_F(SequenceTest, WheelAndWaitLinesOnlyLaunchNothingButStillScroll) {
    ResumeWith("W001d 09:00:00\r\nWAIT 11:00:00", 10, 0);
    EXPECT_TRUE(Launched().empty());
    ASSERT_EQ(sim.inputs.size(), 3u);
    EXPECT_EQ(sim.inputs[2].a, -120);
}

TEST_F(SequenceTest, StartWithThePcRunsTheListAndArms) {
    SetClock(7, 0, 0);
    sim.uptimeMs = 60000;
    // The autostart shortcut must point at this program; with it go the registered flag, the
    // ticked box and an uptime of only one minute.
    sim.shortcutTargets["/sim/autostart/Kalvoreth.desktop"] = sim.modulePath;
    WriteSettings({{S::kStartupRegistered, 1}, {S::kTimeClosed, 1000}, {S::kLinkMode, 1},
                   {S::kWaitStartupSetting, 3}, {S::kWaitNormalSetting, 0}});
    view.checks[IDC_STARTUP] = true;
    dir.Write("link_path.txt", "a.txt");
    Start();
    EXPECT_EQ(dlg->m_nStartupMode, STARTUP_MODE_RUN);
    // Taken after Start, since the pause is spent in the first tick; that tick adds just 100 ms of
    // its own.
    const std::int64_t t = sim.nowMs;
    Tick();
    EXPECT_EQ(Launched(), std::vector<std::string>{"a.txt"});
    EXPECT_GE(sim.nowMs - t, 3000);  // the start-up pause came first
    EXPECT_EQ(dlg->m_bArmed, 1);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(dlg->m_bSwitchRunPending, 0);
}

TEST_F(SequenceTest, ShortcutCheckAtEveryRun) {
    SetClock(7, 0, 0);
    WriteSettings({{S::kStartupRegistered, 1}});
    // This replaces the good desktop shortcut the fixture set under the same key.
    sim.shortcutTargets["/sim/Desktop/Kalvoreth.desktop"] = "/elsewhere/Kalvoreth";
    Start();
    Tick();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                  "実行ファイル名と同名のショートカットファイルが異なるディレクトリから作成されています"});
    sim.shortcutTargets.clear();
    // A resume repeats the check without a new start. With no shortcut at all, the registered flag
    // and the check box also end up off.
    dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND);
    Tick();
    EXPECT_EQ(view.messages.back().text, "ショートカットファイルが作成されていません");
    EXPECT_EQ(dlg->m_bStartupRegistered, 0);
    EXPECT_FALSE(view.checks[IDC_STARTUP]);
}

TEST(WaitFieldsTest, ParsingTable) {
    struct Case {
        const char* startup;
        bool ok;
        int sec, sleep;
    };
    for (const Case& c : {Case{"30 5", true, 30, 5}, Case{"30", true, 30, 0}, Case{"0030", true, 30, 0},
                          Case{"30  5", false, 0, 0}, Case{"1000", false, 0, 0}, Case{"999 999", true, 999, 999},
                          Case{"", false, 0, 0}, Case{"-1", false, 0, 0}, Case{"3 x", false, 0, 0}}) {
        WheelWaits w;
        // The other two fields are valid, so the result depends on the start-up field alone: one
        // or two numbers up to 999 with a single space between, the second defaulting to 0.
        EXPECT_EQ(ParseWaitFields({c.startup, "1", "2"}, w), c.ok) << c.startup;
        if (c.ok) {
            EXPECT_EQ(w.startupSec, c.sec);
            EXPECT_EQ(w.startupSleep, c.sleep);
        }
    }
    WheelWaits w;
    EXPECT_FALSE(ParseWaitFields({"1", "2", "3 4"}, w));  // the ordinary start takes one number
    EXPECT_EQ(FormatWaitFields({30, 5, 20, 0, 7}).startup, "30 5");
    // A pause of 0 is left out of the text, so 20 and 0 give "20", not "20 0".
    EXPECT_EQ(FormatWaitFields({30, 5, 20, 0, 7}).resume, "20");
}

TEST_F(SequenceTest, StartupStandbyCommands) {
    WriteSettings();
    Start();
    dlg->OnCommand(ID_STARTUP_WAIT_ON);
    EXPECT_EQ(dlg->m_bStartupWait, 1);
    dlg->OnCommand(ID_TOGGLE_STARTUP_WAIT);
    EXPECT_EQ(dlg->m_bStartupWait, 0);
    // Raises the flag again so that the OFF command has something to clear.
    dlg->OnCommand(ID_TOGGLE_STARTUP_WAIT);
    dlg->OnCommand(ID_STARTUP_WAIT_OFF);
    EXPECT_EQ(dlg->m_bStartupWait, 0);
    EXPECT_EQ(SettingAt(S::kStartupWait), 0);  // written only at close
}

// The commented-out B stands between A and the wheel line, yet A is still the entry reopened and
// the wheel line still counts as A's.
TEST_F(SequenceTest, TheCatchUpPassesOverACommentedOutEntry) {
    ResumeWith("A 08:00:00\r\n//B 09:00:00\r\nW005d 09:00:05\r\nWAIT 12:00:00", 10, 0);
    EXPECT_EQ(Launched(), std::vector<std::string>{"A"});  // what should be open now
    ASSERT_EQ(sim.inputs.size(), 3u);
    EXPECT_EQ(sim.inputs[2].a, -600);
    EXPECT_TRUE(view.messages.empty());
}

}  // namespace
}  // namespace kal
