// Steps of the wall clock while the window is in the tray: after a step
// forward what fell due since the last tick runs once, late (the deadline
// powers off, a due prompt shows, a timed entry opens, in order), never a day
// later; after a step back nothing runs twice. A suspend is not caught up, and
// neither is a step of hours (a new time, not a late one).
//
// Each case runs three ways: on the plain 100 ms tick; on the ticks the program
// schedules, under a timer that sleeps on the boot clock, so that a step makes
// the next tick come late (or early); and on the same ticks with the view woken
// by the step, as the system tells it that the clock was set.
#include <climits>

#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

enum class Wake { Plain, Late, Woken };
enum class Kind { Step, Suspend };

const char* WakeName(Wake w) { return w == Wake::Plain ? "100 ms tick" : w == Wake::Late ? "late timer" : "woken"; }

class ClockStepTest : public ProgramTest {
protected:
    ClockStepTest() {
        view.clockMs = [this] { return sim.nowMs; };
        sim.onEvent = [this](const std::string& what) {
            if (what == "shutdown") shutdowns.push_back(sim.Now());
        };
        view.continueAnswer = [this] {
            extends.push_back(sim.Now());
            return static_cast<int>(IDNO);
        };
        view.quitAnswer = [this] {
            quits.push_back(sim.Now());
            return static_cast<int>(IDOK);
        };
    }

    // Starts at hh:mm:00, well after boot, with the list, and arms a clock-time
    // shutdown at dh:dm: the window goes to the tray.
    void StartArmed(int hour, int minute, int dh, int dm, const std::string& list = "") {
        SetClock(hour, minute, 0);
        sim.uptimeMs = 3600 * 1000;
        WriteSettings({{S::kShutdownMode, 1}, {S::kLinkMode, 0}, {S::kWaitNormalSetting, 0}});
        dir.Write("link_path.txt", list);
        Start();
        OneTick();
        view.texts[IDC_HOUR_EDIT] = std::to_string(dh);
        view.texts[IDC_MINUTE_EDIT] = std::to_string(dm);
        view.radio = 1;
        dlg->OnSet(false);
        ASSERT_TRUE(dlg->m_bArmed);
        ASSERT_FALSE(view.IsWindowOnScreen());
        view.TickAtOnce();
        Due();
    }

    Time At(int hour, int minute, int second) { return sim.FromLocal({2026, 12, 15, hour, minute, second}); }

    struct Step {
        Kind kind;
        std::int64_t atMs;    // the wall clock's moment
        std::int64_t stepMs;  // how far the clock is set, or how long the PC sleeps
    };
    void Run(std::int64_t bootSeconds, Kind kind, std::int64_t atMs, std::int64_t stepMs) {
        Run(bootSeconds, std::vector<Step>{{kind, atMs, stepMs}});
    }
    // Runs for `bootSeconds` of the boot clock, with the steps in order.
    void Run(std::int64_t bootSeconds, std::vector<Step> steps) {
        const std::uint64_t endUp = sim.uptimeMs + static_cast<std::uint64_t>(bootSeconds) * 1000;
        for (int guard = 0; guard < 100000; ++guard) {
            // Until the next step the two clocks go together.
            const std::uint64_t stepUp =
                steps.empty() ? ULLONG_MAX : sim.uptimeMs + static_cast<std::uint64_t>(std::max<std::int64_t>(0, steps.front().atMs - sim.nowMs));
            const std::uint64_t next = std::min({dueUp, stepUp, endUp});
            sim.Advance(static_cast<std::int64_t>(next - sim.uptimeMs));
            if (next == stepUp) {
                const Step step = steps.front();
                steps.erase(steps.begin());
                if (step.kind == Kind::Step) {
                    sim.StepWallClock(step.stepMs);
                    if (wake == Wake::Woken) {
                        view.TickAtOnce();
                        Due();
                    }
                } else {
                    dlg->OnPowerBroadcast(PBT_SUSPEND);
                    sim.Advance(step.stepMs);  // the boot clock counts the sleep
                    dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND);
                    Due();
                }
            } else if (next == endUp) {
                return;
            } else {
                OneTick();
            }
        }
        FAIL() << "the run did not end: the ticks came at once, again and again";
    }

    Wake wake = Wake::Plain;
    std::vector<Time> shutdowns, extends, quits;

protected:
    void OneTick() {
        const std::uint64_t start = sim.uptimeMs;
        if (!view.timerRunning) {
            dueUp = ULLONG_MAX;
            return;
        }
        if (wake == Wake::Plain) {
            dlg->OnTimer();
            dueUp = std::max(start + 100, sim.uptimeMs);
        } else {
            dlg->OnTickTimer();
            Due();
        }
    }
    // The boot-clock moment of the tick the view has been asked for: a timer set
    // for a wall-clock moment sleeps for the difference on the boot clock.
    void Due() {
        if (!view.timerRunning) dueUp = ULLONG_MAX;
        else if (wake == Wake::Plain) dueUp = sim.uptimeMs + 100;
        else dueUp = sim.uptimeMs + static_cast<std::uint64_t>(std::max<std::int64_t>(0, view.nextTickMs - sim.nowMs));
    }
    std::uint64_t dueUp = 0;
};

struct DeadlineCase {
    const char* name;
    Kind kind;
    int hour, minute, second, ms;  // when the clock is stepped (or the PC sleeps)
    std::int64_t stepMs;
    std::size_t extends, quits, shutdowns;
};

// Armed at 21:50 for 22:00: the extend prompt is due at 21:57:00, the quit notice
// at 21:59:45.
const DeadlineCase kDeadlineCases[] = {
    {"+2 s, 3.5 s before the deadline", Kind::Step, 21, 59, 56, 500, 2000, 1, 1, 1},
    {"+20 s, 40 s before the deadline", Kind::Step, 21, 59, 20, 0, 20000, 1, 1, 1},
    {"+20 s over the quit notice", Kind::Step, 21, 59, 35, 0, 20000, 1, 1, 1},
    {"+20 s over the quit notice and the deadline", Kind::Step, 21, 59, 50, 0, 20000, 1, 1, 1},
    {"+2 s over the extend prompt", Kind::Step, 21, 56, 59, 500, 2000, 1, 1, 1},
    // The notice, which can still cancel, comes first; the extend prompt is passed over.
    {"+10 min over both prompts and the deadline", Kind::Step, 21, 56, 50, 0, 600000, 0, 1, 1},
    {"-45 s after the deadline", Kind::Step, 22, 0, 10, 0, -45000, 1, 1, 1},
    {"-45 s after the quit notice", Kind::Step, 21, 59, 50, 0, -45000, 1, 1, 1},
    {"-45 s after the extend prompt", Kind::Step, 21, 57, 20, 0, -45000, 1, 1, 1},
    // A new time, not a late tick: the deadline lies tomorrow, as after a resume.
    {"+2 h over the deadline", Kind::Step, 21, 56, 50, 0, 7200000, 0, 0, 0},
    {"suspended over the deadline", Kind::Suspend, 21, 59, 0, 0, 600000, 1, 0, 0},
};

TEST_F(ClockStepTest, TheDeadlineAndItsPromptsAcrossAStep) {
    for (const DeadlineCase& c : kDeadlineCases) {
        for (Wake w : {Wake::Plain, Wake::Late, Wake::Woken}) {
            SCOPED_TRACE(std::string(c.name) + ", " + WakeName(w));
            shutdowns.clear();
            extends.clear();
            quits.clear();
            dlg = std::make_unique<CKalvorethDlg>(sim, view);
            dlg->m_strDataDir = dir.path();
            wake = w;
            StartArmed(21, 50, 22, 0);
            const Time stepAt = At(c.hour, c.minute, c.second);
            Run(20 * 60, c.kind, stepAt * 1000 + c.ms, c.stepMs);

            EXPECT_EQ(extends.size(), c.extends);
            EXPECT_EQ(quits.size(), c.quits);
            EXPECT_EQ(shutdowns.size(), c.shutdowns);
            const Time deadline = At(22, 0, 0);
            for (Time t : extends) EXPECT_GE(t, deadline - 180);
            for (Time t : quits) EXPECT_GE(t, deadline - 15);
            if (c.shutdowns == 1 && shutdowns.size() == 1) {
                // Never before the deadline; late at most by the step (a timer that
                // sleeps on the boot clock wakes that much later), never a day later.
                EXPECT_GE(shutdowns[0], deadline);
                EXPECT_LE(shutdowns[0], deadline + std::max<std::int64_t>(0, c.stepMs / 1000) + 1);
                if (w != Wake::Late && c.stepMs < 60000) {
                    EXPECT_LE(shutdowns[0], std::max(deadline, stepAt + c.stepMs / 1000) + 1);
                }
            }
            if (!quits.empty() && !shutdowns.empty()) {
                EXPECT_LE(quits[0], shutdowns[0]);
            }
        }
    }
}

struct TimedCase {
    const char* name;
    int hour, minute, second, ms;
    std::int64_t stepMs;
    std::vector<std::string> launched;
};

// The list: a 10:00:30, b 10:00:58, c 10:01:02, d 10:20:00.
const TimedCase kTimedCases[] = {
    {"+2 s over an entry", 10, 0, 29, 500, 2000, {"a", "b", "c", "d"}},
    {"+20 s, 23 s before an entry", 10, 0, 35, 0, 20000, {"a", "b", "c", "d"}},
    {"+20 s over an entry and the minute", 10, 0, 50, 0, 20000, {"a", "b", "c", "d"}},
    {"+10 min over two entries and the minute", 10, 0, 40, 0, 600000, {"a", "b", "c", "d"}},
    {"-45 s after three entries", 10, 1, 5, 0, -45000, {"a", "b", "c", "d"}},
    {"-45 s after an entry", 10, 0, 40, 0, -45000, {"a", "b", "c", "d"}},
    {"+2 h: a new time", 10, 0, 40, 0, 7200000, {"a"}},
};

TEST_F(ClockStepTest, TimedEntriesAcrossAStep) {
    const std::map<std::string, Time> due = {
        {"a", At(10, 0, 30)}, {"b", At(10, 0, 58)}, {"c", At(10, 1, 2)}, {"d", At(10, 20, 0)}};
    for (const TimedCase& c : kTimedCases) {
        for (Wake w : {Wake::Plain, Wake::Late, Wake::Woken}) {
            SCOPED_TRACE(std::string(c.name) + ", " + WakeName(w));
            sim.launches.clear();
            dlg = std::make_unique<CKalvorethDlg>(sim, view);
            dlg->m_strDataDir = dir.path();
            wake = w;
            StartArmed(9, 59, 23, 0, "a 10:00:30\r\nb 10:00:58\r\nc 10:01:02\r\nd 10:20:00");
            const Time stepAt = At(c.hour, c.minute, c.second);
            Run(25 * 60, Kind::Step, stepAt * 1000 + c.ms, c.stepMs);

            std::vector<std::string> launched;
            for (const auto& l : sim.launches) {
                launched.push_back(l.target);
                const Time when = l.atMs / 1000;
                if (c.stepMs > 0) {
                    // Not before its time; late at most by the step.
                    EXPECT_GE(when, due.at(l.target)) << l.target;
                    EXPECT_LE(when, due.at(l.target) + c.stepMs / 1000 + 1) << l.target;
                }
            }
            EXPECT_EQ(launched, c.launched);
        }
    }
}

// A step back over what ran late, and an arming inside seconds the clock
// passes again: nothing twice, nothing lost, and no tick after tick at once.
TEST_F(ClockStepTest, AStepBackAfterWhatRanLate) {
    for (Wake w : {Wake::Plain, Wake::Late, Wake::Woken}) {
        SCOPED_TRACE(WakeName(w));
        wake = w;
        sim.launches.clear();
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        StartArmed(9, 59, 23, 0, "a 10:00:30");
        Run(3 * 60, {{Kind::Step, At(10, 0, 29) * 1000 + 500, 2000}, {Kind::Step, At(10, 0, 40) * 1000, -45000}});
        ASSERT_EQ(sim.launches.size(), 1u);
        EXPECT_LE(sim.launches[0].atMs / 1000, At(10, 0, 32));
    }
}

TEST_F(ClockStepTest, ArmedAfterAStepBackTheDeadlineStillComes) {
    for (Wake w : {Wake::Plain, Wake::Late, Wake::Woken}) {
        SCOPED_TRACE(WakeName(w));
        wake = w;
        shutdowns.clear();
        quits.clear();
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        StartArmed(21, 59, 23, 30);  // a deadline far off, to be moved after the step
        Run(15, {{Kind::Step, At(21, 59, 10) * 1000, -45000}});
        // Now 21:58:30 on the clock, in seconds it has shown already; SET again for 21:59.
        dlg->OnSpecifyTime();
        view.texts[IDC_HOUR_EDIT] = "21";
        view.texts[IDC_MINUTE_EDIT] = "59";
        dlg->OnSet(false);
        view.TickAtOnce();
        Due();
        Run(60, std::vector<Step>{});
        EXPECT_EQ(quits.size(), 1u);
        ASSERT_EQ(shutdowns.size(), 1u);
        EXPECT_EQ(shutdowns[0], At(21, 59, 0));
    }
}

// The run of the list at the switch time falls on a minute; a step over that
// minute runs it late, once.
TEST_F(ClockStepTest, TheSwitchTimeRunAcrossAStep) {
    for (const std::int64_t stepMs : {std::int64_t{20000}, std::int64_t{180000}, std::int64_t{-90000}}) {
        SCOPED_TRACE(stepMs);
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        SetClock(11, 59, 0);
        WriteSettings({{S::kStartupRegistered, 1}, {S::kAfterSwitchTime, 1}, {S::kStartupWait, 1}, {S::kSwitchHour, 12},
                       {S::kLinkMode, 0}});
        dir.Write("link_path.txt", "");
        Start();
        view.checks[IDC_STARTUP] = true;
        Tick();
        dlg->m_bArmed = 1;
        dlg->m_bStartupWait = 1;
        const std::size_t before = sim.inputs.size();
        // To 11:59:50 (12:01:00 for the step back, after the run), the step, then on for four minutes.
        if (stepMs > 0) TickUntil(11, 59, 50);
        else TickUntil(12, 1, 0);
        sim.StepWallClock(stepMs);
        Tick(2400);
        EXPECT_EQ(dlg->m_bSwitchRunPending, 0);
        EXPECT_EQ(sim.inputs.size() - before, 1u);  // one run: its final wheel event
        EXPECT_EQ(dlg->m_bArmed, 0);                // LAUNCH mode: the window comes back
    }
}

}  // namespace
}  // namespace kal
