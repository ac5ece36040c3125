// Timed launches on the virtual clock: entries at their second, the
// ten-second hold, and the wheel step after a launch.
#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

class SteppingTest : public ProgramTest {
protected:
    // Starts at hh:mm:ss well after boot with the list; the ten-second hold is over.
    void StartWith(const std::string& list, int hour, int minute, int second, int normalWait = 0) {
        SetClock(hour, minute, second);
        WriteSettings({{S::kWaitNormalSetting, normalWait}, {S::kLinkMode, 0}});
        dir.Write("link_path.txt", list);
        Start();
        sim.uptimeMs += 20000;
        Tick();
    }
    struct Event {
        std::string what;
        std::string at;
    };
    std::vector<std::string> Launched() {
        std::vector<std::string> out;
        for (const auto& l : sim.launches) out.push_back(l.target);
        return out;
    }
    std::string At(std::int64_t ms) {
        const LocalTime t = sim.ToLocal(ms / 1000);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        return buf;
    }
};

TEST_F(SteppingTest, WheelStepAfterALaunchRunsWhatFallsDueInTheWait) {
    StartWith("A 20:00:00\r\nW003d 20:00:05\r\nB 20:00:10\r\nW002u 20:00:12\r\nC 20:00:40", 19, 59, 50, 20);
    std::vector<std::string> launchTimes;
    TickUntil(20, 0, 21);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(sim.inputs.size(), 3u);
    EXPECT_EQ(sim.inputs[0].kind, SimPlatform::InputKind::LeftDown);
    EXPECT_EQ(At(sim.inputs[0].atMs), "20:00:19");
    EXPECT_EQ(sim.inputs[2].kind, SimPlatform::InputKind::Wheel);
    EXPECT_EQ(sim.inputs[2].a, 240);
    TickUntil(20, 0, 41);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(sim.inputs.size(), 3u);  // W003d is never sent
}

TEST_F(SteppingTest, TwoItemsInOneSecondAndAPlainWheelWithoutWait) {
    StartWith("a 10:00:05\r\nb 10:00:05\r\nW002d 10:00:05\r\nW001u 10:00:07", 10, 0, 0, 0);
    TickUntil(10, 0, 8);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"a", "b"}));
    std::vector<int> wheels;
    for (const auto& i : sim.inputs) wheels.push_back(i.a);
    EXPECT_EQ(wheels, (std::vector<int>{-240, 120}));  // no click without a wait
}

TEST_F(SteppingTest, AnEntryDueExactlyAtTheEndOfTheWaitClicksAtOnce) {
    StartWith("A 10:00:10\r\nW001d 10:00:12\r\nB 10:00:30", 10, 0, 0, 20);
    TickUntil(10, 0, 10);
    Tick();
    ASSERT_EQ(sim.inputs.size(), 3u);
    EXPECT_EQ(At(sim.inputs[0].atMs), "10:00:10");  // no waits
    EXPECT_EQ(sim.inputs[2].a, -120);
    TickUntil(10, 0, 31);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SteppingTest, AWheelLineAfterTheWaitIsLeftToItsOwnTime) {
    StartWith("A 10:00:10\r\nW001d 10:00:40", 10, 0, 0, 20);
    TickUntil(10, 0, 41);
    ASSERT_EQ(sim.inputs.size(), 1u);
    EXPECT_EQ(At(sim.inputs[0].atMs), "10:00:40");
}

TEST_F(SteppingTest, TenSecondHoldAfterAnOrdinaryStart) {
    SetClock(12, 0, 0);
    WriteSettings();
    dir.Write("link_path.txt", "a 12:00:05\r\nb 12:00:15\r\nc 12:01:15");
    Start();
    TickUntil(12, 0, 20);
    EXPECT_TRUE(Launched().empty());  // "a" held, and with it the entries after it
    TickUntil(12, 1, 20);
    EXPECT_EQ(Launched(), std::vector<std::string>{"c"});  // the minute's reload moved past them
}

TEST_F(SteppingTest, UnderscoreEntriesWaitForTheSwitchTime) {
    SetClock(10, 0, 0);
    WriteSettings({{S::kTimedLaunchState, 1}, {S::kStartupRegistered, 1}, {S::kAfterSwitchTime, 1},
                   {S::kSwitchHour, 11}, {S::kWaitNormalSetting, 0}});
    view.checks[IDC_STARTUP] = true;
    dir.Write("link_path.txt", "a_10:00:30\r\nb 10:00:40\r\nc_11:01:30");
    Start();
    sim.uptimeMs += 20000;
    dlg->m_bStartupWait = 1;
    TickUntil(11, 1, 31);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(SteppingTest, AFailedLaunchEndsTheTickAndHoldsTheEntry) {
    StartWith("bad 10:00:05\r\nok 10:00:05", 10, 0, 0, 0);
    sim.openResults["bad"] = false;
    TickUntil(10, 0, 6);
    EXPECT_EQ(Launched(), std::vector<std::string>{"bad"});
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(dlg->m_nTimedIndex, 0);
}

TEST_F(SteppingTest, ClosingEntriesAndWaitMarkers) {
    StartWith("CLOSE app.exe 10:00:05\r\nWAIT 10:00:05\r\nx 10:00:05", 10, 0, 0, 0);
    sim.processes = {{5, "app.exe"}};
    sim.windows = {{9, false, true, 5}};
    sim.onCloseRequest = [&](std::uint64_t) { sim.processes.clear(); };
    TickUntil(10, 0, 6);
    EXPECT_EQ(sim.closeRequests, std::vector<std::uint64_t>{9});
    EXPECT_EQ(Launched(), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace kal
