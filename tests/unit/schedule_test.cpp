// Ticking only when something can change gives the same program as ticking ten
// times a second. Each scenario runs twice on the virtual clock, once with the
// plain 100 ms tick and once with the ticks the program schedules itself (plus
// the at-once ticks the window asks for after each user action and on entering
// a nested loop), and the two traces of everything observable must be equal:
// every launch, input event, close and power request, beep, message, prompt and
// menu with its second, and at the end of every second the captions, the
// control texts, the clock label while the window is on screen, the window's
// state, the indicator line and the tray icon with its tip.
#include <algorithm>
#include <climits>
#include <functional>
#include <sstream>

#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

enum class Pace { Plain, Scheduled };

// One program on its own simulated machine, driven at one pace, recording its trace.
class Machine : public ProgramTest {
public:
    explicit Machine(Pace p) : pace(p) {
        view.clockMs = [this] { return sim.nowMs; };
        sim.onEvent = [this](const std::string& what) { Note(what); };
    }
    void TestBody() override {}
    using ProgramTest::dir;
    using ProgramTest::dlg;
    using ProgramTest::sim;
    using ProgramTest::view;

    // A user action or a system notification at a moment of the virtual clock.
    void At(int hour, int minute, int second, int ms, std::function<void()> action) {
        events.push_back({Ms(hour, minute, second) + ms, std::move(action)});
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.atMs < b.atMs; });
    }
    std::int64_t Ms(int hour, int minute, int second) {
        // The first such moment from the scenario's start on (the clock may run past midnight).
        const LocalTime lt = sim.ToLocal(startMs / 1000);
        Time t = sim.FromLocal({lt.year, lt.month, lt.day, hour, minute, second});
        if (t * 1000 < startMs) t += 86400;
        return t * 1000;
    }
    void Begin(int hour, int minute, int second, const std::map<int, std::int32_t>& settings) {
        SetClock(hour, minute, second);
        startMs = sim.nowMs;
        WriteSettings(settings);
        Start();
    }
    // Runs the event loop for `ms` of virtual time: ticks at the pace, actions at their moments.
    void RunFor(std::int64_t ms) { RunUntil(sim.nowMs + ms); }
    void RunUntil(std::int64_t endMs) {
        for (;;) {
            const std::int64_t tickAt = view.timerRunning ? NextTickMs() : LLONG_MAX;
            const std::int64_t eventAt = events.empty() ? LLONG_MAX : events.front().atMs;
            const std::int64_t next = std::min({tickAt, eventAt, endMs});
            if (next / 1000 > sim.nowMs / 1000) Snapshot();  // this second is over
            if (next > sim.nowMs) sim.Advance(next - sim.nowMs);
            if (eventAt <= tickAt && eventAt <= endMs && eventAt != LLONG_MAX) {
                auto action = std::move(events.front().action);
                events.erase(events.begin());
                // As the window hands every event to the logic.
                if (pace == Pace::Scheduled) dlg->BeforeEvent();
                action();
                if (pace == Pace::Scheduled) view.TickAtOnce();
            } else if (tickAt <= endMs && tickAt != LLONG_MAX) {
                Tick();
            } else {
                return;
            }
        }
    }
    // What a modal loop does while the user takes `ms` to answer: the loop runs on.
    int Answer(const char* what, std::int64_t ms, int result) {
        Note(what);
        RunFor(ms);
        return result;
    }

    // The pointer rests on the tray icon: with a view that shows the tip only then,
    // this is when the tip is seen.
    void Hover() {
        dlg->OnTrayNotify(kMouseMove);
        Note("tip " + view.trayTip);
    }
    static constexpr int kMouseMove = 512;

    Pace pace;
    std::vector<std::string> trace;
    int ticks = 0;

private:
    struct Event {
        std::int64_t atMs;
        std::function<void()> action;
    };

    std::int64_t NextTickMs() {
        if (pace == Pace::Scheduled) return view.nextTickMs;
        // A plain timer: every 100 ms from its start, at once after a tick that blocked.
        if (view.timerStartedMs > lastTickStartMs) return view.timerStartedMs + view.timerMs;
        return std::max(lastTickStartMs + 100, lastTickEndMs);
    }
    void Tick() {
        ++ticks;
        lastTickStartMs = sim.nowMs;
        if (pace == Pace::Plain) dlg->OnTimer();
        else dlg->OnTickTimer();
        lastTickEndMs = sim.nowMs;
    }
    void Note(const std::string& what) {
        const Time second = sim.Now();
        // The design lets every tick of the deadline second ask for the shutdown again:
        // one request per second is what is observable.
        if (what == "shutdown" && second == lastShutdownSecond) return;
        if (what == "shutdown") lastShutdownSecond = second;
        trace.push_back(Stamp(second) + what);
    }
    std::string Stamp(Time t) {
        const LocalTime lt = sim.ToLocal(t);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d %02d:%02d:%02d ", lt.day, lt.hour, lt.minute, lt.second);
        return buf;
    }
    void Snapshot() {
        std::ostringstream s;
        const bool onScreen = view.visible && !view.minimized;
        s << "caption=" << view.caption << " shown=" << view.visible << view.minimized << " radio=" << view.radio
          << " startup=" << view.checks[IDC_STARTUP];
        // A window off screen shows nothing: its texts count once it is on screen again.
        if (onScreen)
            for (const auto& [id, text] : view.texts) s << " [" << id << "]=" << text;
        s << " line=" << int(view.indicator.r) << "," << int(view.indicator.g) << "," << int(view.indicator.b) << " tray=" << view.trayShown
          << ',' << view.trayIcon << ',' << (view.tipOnHover ? "-" : view.trayTip)
          << " messages=" << view.messages.size();
        if (s.str() != lastSnapshot) {
            lastSnapshot = s.str();
            trace.push_back(Stamp(sim.Now()) + lastSnapshot);
        }
    }

    std::int64_t startMs = 0;
    std::int64_t lastTickStartMs = LLONG_MIN / 2;
    std::int64_t lastTickEndMs = LLONG_MIN / 2;
    Time lastShutdownSecond = -1;
    std::vector<Event> events;
    std::string lastSnapshot;
};

struct Scenario {
    const char* name;
    // Sets the machine up (settings, list, scripted answers, actions) and runs it.
    std::function<void(Machine&)> run;
};

constexpr int kLeftClick = 513;

const Scenario kScenarios[] = {
    {"a countdown through the extend prompt, the quit notice and the power-off",
     [](Machine& m) {
         m.Begin(21, 0, 0, {{S::kCountdownChoice, 0}, {S::kShutdownMode, 1}});
         int prompts = 0;
         m.view.continueAnswer = [&m, &prompts] {
             // The first prompt is answered Yes after a few seconds, the second one times out.
             return ++prompts == 1 ? m.Answer("extend prompt", 4500, IDYES) : m.Answer("extend prompt", 165000, IDNO);
         };
         m.view.quitAnswer = [&m] { return m.Answer("quit notice", 10000, IDOK); };
         m.view.menuAnswer = [&m](const std::vector<MenuItem>&) { return m.Answer("tray menu", 1700, 0); };
         m.At(21, 0, 5, 300, [&m] { m.dlg->OnCommand(IDC_SET); });
         m.At(21, 10, 0, 700, [&m] { m.dlg->OnTrayNotify(kLeftClick); });
         m.RunUntil(m.Ms(21, 58, 30));
     }},
    {"a clock-time deadline across midnight, hibernation and the resume",
     [](Machine& m) {
         m.dir.Write("link_path.txt", "apps/night.sh 00:30:00\r\napps/morning.sh 02:10:20");
         m.Begin(23, 50, 0, {{S::kPowerOffKind, 1}, {S::kSavedSetHour, 0}, {S::kSavedSetMinute, 10},
                             {S::kShutdownMode, 0}, {S::kLinkMode, 1}, {S::kStartupRegistered, 1},
                             {S::kWaitResumeSetting, 5003}});
         m.view.quitAnswer = [&m] { return m.Answer("quit notice", 2000, IDOK); };
         m.view.continueAnswer = [&m] { return m.Answer("extend prompt", 0, IDNO); };
         m.sim.onHibernate = [&m] {
             m.sim.Advance(2LL * 3600 * 1000 + 250);
             m.At(2, 10, 0, 250, [&m] { m.dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND); });
         };
         m.At(23, 50, 2, 500, [&m] { m.dlg->OnCommand(IDC_SET); });
         m.RunUntil(m.Ms(2, 12, 30));
     }},
    {"a day of timed entries with waits and wheel lines",
     [](Machine& m) {
         m.dir.Write("link_path.txt",
                     "C020\r\n"
                     "apps/a.sh 08:00:00\r\nW003d 08:00:05\r\napps/b.sh 08:00:10\r\nW002u 08:00:12\r\n"
                     "apps/c.sh 08:00:40\r\n"
                     "apps/untimed1.sh\r\nW004d\r\napps/untimed2.sh 003\r\n"
                     "WAIT 12:30:00\r\nCLOSE x.exe 12:30:15\r\n"
                     "apps/d.sh 18:00:30\r\nW001u 18:00:31\r\n"
                     "apps/twice.sh 19:15:07\r\napps/twice2.sh 19:15:07\r\nW005u 19:15:50\r\n"
                     "apps/e.sh 23:59:58\r\napps/f.sh 00:00:03");
         m.sim.processes = {{4242, "x.exe"}};
         m.Begin(7, 59, 0, {});
         m.At(10, 0, 0, 500, [&m] { m.dlg->OnCommand(IDC_LINK); });
         m.RunUntil(m.Ms(7, 59, 0) + 86400LL * 1000);
     }},
    {"a start with the PC that waits for the switch time",
     [](Machine& m) {
         m.dir.Write("link_path.txt", "apps/mail.sh\r\napps/news.sh 002\r\napps/noon.sh 12:05:00");
         m.sim.uptimeMs = 60 * 1000;
         m.sim.shortcutTargets["/sim/autostart/Kalvoreth.desktop"] = m.sim.modulePath;
         m.Begin(11, 58, 0, {{S::kStartupRegistered, 1}, {S::kAfterSwitchTime, 1}, {S::kStartupWait, 1},
                             {S::kSwitchHour, 12}, {S::kSwitchMinute, 0}, {S::kNonStartHour, 5},
                             {S::kSavedSetHour, 23}, {S::kLinkMode, 1}, {S::kTimeClosed, 1000},
                             {S::kWaitStartupSetting, 10002}});
         m.RunUntil(m.Ms(12, 10, 0));
     }},
    {"minimised with a watched list: an edit, its timed entry and a menu command",
     [](Machine& m) {
         m.view.watchesFolders = true;
         m.sim.changesShowInFolder = true;
         m.dir.Write("link_path.txt", "apps/a.sh\r\n");
         m.Begin(9, 0, 0, {});
         m.At(9, 0, 20, 0, [&m] { m.view.minimized = true; });
         m.At(9, 20, 30, 0, [&m] {
             m.dir.Write("link_path.txt", "apps/a.sh\r\napps/b.sh 09:22:10\r\n");
             m.dlg->OnListFolderChanged();
         });
         // After the entry the list is emptied again: the quiet minutes come back.
         m.At(9, 30, 5, 0, [&m] {
             m.dir.Write("link_path.txt", "apps/a.sh\r\n");
             m.dlg->OnListFolderChanged();
         });
         // The menu's 現在時刻 reads the minute the tick would have shown.
         m.At(9, 45, 10, 0, [&m] { m.dlg->OnCommand(ID_SET_TO_NOW); });
         m.At(9, 50, 0, 0, [&m] { m.view.minimized = false; });
         // Armed in the tray, the tip is seen on a hover; the deadline comes at 10:20.
         m.view.tipOnHover = true;
         m.view.continueAnswer = [&m] { return m.Answer("extend prompt", 2000, IDNO); };
         m.view.quitAnswer = [&m] { return m.Answer("quit notice", 3000, IDOK); };
         m.At(9, 50, 20, 0, [&m] { m.dlg->OnCommand(IDC_COUNTDOWN_RADIO); });
         m.At(9, 50, 30, 0, [&m] { m.dlg->OnCommand(IDC_SET); });
         m.At(9, 58, 10, 0, [&m] { m.Hover(); });
         m.At(10, 5, 40, 300, [&m] { m.Hover(); });
         m.At(10, 19, 59, 0, [&m] { m.Hover(); });
         m.RunUntil(m.Ms(10, 25, 0));
     }},
    {"armed in the tray with the tip on a hover, asleep over the deadline",
     [](Machine& m) {
         m.view.watchesFolders = true;
         m.view.tipOnHover = true;
         m.sim.changesShowInFolder = true;
         m.Begin(14, 0, 0, {{S::kCountdownChoice, 0}, {S::kShutdownMode, 1}});
         m.view.quitAnswer = [&m] { return m.Answer("quit notice", 3000, IDOK); };
         m.At(14, 0, 10, 0, [&m] { m.dlg->OnCommand(IDC_SET); });
         m.At(14, 10, 0, 0, [&m] { m.dlg->OnPowerBroadcast(PBT_SUSPEND); });
         // Back within the half hour that a late tick catches up.
         m.At(14, 35, 0, 0, [&m] { m.dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND); });
         m.At(14, 38, 0, 500, [&m] { m.Hover(); });
         m.RunUntil(m.Ms(14, 40, 0));
     }},
    {"a suspend and a resume that catches up the timed list",
     [](Machine& m) {
         m.dir.Write("link_path.txt",
                     "H010 005\r\napps/early.sh 10:30:00\r\nW002d 10:30:05\r\napps/soon.sh 11:00:08\r\n"
                     "W001u 11:00:09\r\napps/later.sh 11:05:00");
         m.Begin(9, 0, 0, {});
         m.At(9, 0, 30, 0, [&m] { m.dlg->OnPowerBroadcast(PBT_SUSPEND); });
         m.At(11, 0, 0, 400, [&m] { m.dlg->OnPowerBroadcast(PBT_RESUME_SUSPEND); });
         m.RunUntil(m.Ms(11, 7, 0));
     }},
};

TEST(ScheduledTick, SameTraceAsThePlainTick) {
    // Each scenario also with a view that tells of the list's changes and shows the
    // tray tip on a hover, over a list whose changes all show: the minutes with
    // nothing due are then let pass, which must change nothing either.
    for (const bool quietMinutes : {false, true})
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(testing::Message() << scenario.name << (quietMinutes ? ", quiet minutes" : ""));
        Machine plain(Pace::Plain), scheduled(Pace::Scheduled);
        for (Machine* m : {&plain, &scheduled}) {
            m->view.watchesFolders = m->view.tipOnHover = m->sim.changesShowInFolder = quietMinutes;
        }
        scenario.run(plain);
        scenario.run(scheduled);
        // The first line where the two differ, rather than both traces whole.
        const auto firstDiff = std::mismatch(plain.trace.begin(), plain.trace.end(), scheduled.trace.begin(),
                                             scheduled.trace.end());
        EXPECT_TRUE(firstDiff.first == plain.trace.end() && firstDiff.second == scheduled.trace.end())
            << "plain:     " << (firstDiff.first == plain.trace.end() ? "(end)" : *firstDiff.first) << "\n"
            << "scheduled: " << (firstDiff.second == scheduled.trace.end() ? "(end)" : *firstDiff.second);
        // Something happened, and the scheduled run got there with far fewer ticks.
        EXPECT_GE(plain.trace.size(), 5u);
        EXPECT_LT(scheduled.ticks * 5, plain.ticks) << scheduled.ticks << " ticks against " << plain.ticks;
        std::printf("%-75s %6zu trace lines, ticks: plain %7d, scheduled %5d\n", scenario.name, plain.trace.size(),
                    plain.ticks, scheduled.ticks);
    }
}

// Minimised with nothing due, the minutes pass without a tick only where every
// change of the list is told: a watched folder and a list of one name on a local disk.
TEST(ScheduledTick, QuietMinutesOnlyWithAListWhoseChangesAllShow) {
    struct Case {
        bool watched, showsInFolder;
        bool armed, tipOnHover;  // armed: in the tray, with the deadline at 10:30
        bool quiet;
    };
    for (const Case c : {Case{true, true, false, false, true}, Case{false, true, false, false, false},
                         Case{true, false, false, false, false}, Case{true, true, true, true, true},
                         Case{true, true, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "watched " << c.watched << ", changes show " << c.showsInFolder << ", armed "
                                        << c.armed << ", tip on hover " << c.tipOnHover);
        Machine m(Pace::Scheduled);
        m.view.watchesFolders = c.watched;
        m.view.tipOnHover = c.tipOnHover;
        m.sim.changesShowInFolder = c.showsInFolder;
        m.dir.Write("link_path.txt", "apps/a.sh\r\n");
        m.Begin(9, 0, 0, {{S::kCountdownChoice, 2}});
        if (c.armed)
            m.At(9, 0, 20, 0, [&m] { m.dlg->OnCommand(IDC_SET); });
        else
            m.At(9, 0, 20, 0, [&m] { m.view.minimized = true; });
        m.RunUntil(m.Ms(9, 1, 30));
        const int ticksThen = m.ticks;
        m.RunUntil(m.Ms(9, 31, 30));
        if (c.quiet)
            EXPECT_EQ(m.ticks, ticksThen);
        else
            EXPECT_GE(m.ticks - ticksThen, 30);
    }
}

}  // namespace
}  // namespace kal
