// Timed launches on the virtual clock: entries at their second, the
// ten-second hold, and the wheel step after a launch.
#include "Fixture.h"
#include "ListTools.h"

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

// A watched launch whose program shows no new window (result 2): the entry is
// opened again a few times, one message per cause, and the timed list goes on
// at its own times. An ordinary start at 11:59:30, the desktop shortcut missing.
TEST_F(SteppingTest, AWatchedLaunchWithoutANewWindowIsRetriedAndTheListGoesOn) {
    struct Case {
        const char* name;
        const char* wait;
        std::size_t windowAfterLaunch;  // the program's window appears after this many opens (0: never)
        std::size_t pageOpens;
    } cases[] = {
        {"no wait, never a window", "C000", 0, 4},
        {"ten-second wait, never a window", "C010", 0, 4},
        {"the window comes with the second open", "C000", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.launches.clear();
        sim.inputs.clear();
        view.messages.clear();
        sim.shortcutTargets.clear();  // no desktop shortcut
        sim.executables["page.html"] = "browser";
        sim.processes = {{7, "browser"}};
        sim.windows = {{70, false, true, 7}};
        sim.onSleep = [&](std::int64_t) {
            if (c.windowAfterLaunch && sim.launches.size() >= c.windowAfterLaunch && sim.windows.size() == 1)
                sim.windows.push_back({71, false, true, 7});
        };
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
        SetClock(11, 59, 30);
        WriteSettings({{S::kLinkMode, 0}});
        dir.Write("link_path.txt", std::string("CLOSE browser\r\n") + c.wait + "\r\npage.html 12:00:00\r\nb.txt 12:05:00");
        Start();
        TickUntil(12, 6, 0);

        std::size_t pages = 0;
        for (const auto& l : sim.launches) pages += l.target == "page.html";
        EXPECT_EQ(pages, c.pageOpens);
        ASSERT_FALSE(sim.launches.empty());
        EXPECT_EQ(sim.launches.front().target, "page.html");
        EXPECT_EQ(At(sim.launches.front().atMs), "12:00:00");
        // b.txt opens once, at its own time; nothing is clicked or scrolled.
        ASSERT_EQ(sim.launches.back().target, "b.txt");
        EXPECT_EQ(At(sim.launches.back().atMs), "12:05:00");
        EXPECT_EQ(sim.launches.size(), c.pageOpens + 1);
        EXPECT_TRUE(sim.inputs.empty());
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{text::kNoShortcut});
        EXPECT_EQ(dlg->m_nLastLaunchResult, 0);
        sim.onSleep = nullptr;
    }
}

// "//" in front of a timed line (as the comment tool puts it there) comments the
// entry out: it keeps its place in the order and opens nothing, silently. Other
// prefixes keep their meaning: none on a timed line.
TEST_F(SteppingTest, ACommentedOutEntryOpensNothing) {
    const std::string list = listtools::ToggleComments(
        "a 10:00:05\r\nx 10:00:10\r\nb 10:00:10\r\n-y 10:00:20\r\n/z 10:00:20\r\n+//w 10:00:20", {2, 2}, 0, false);
    ASSERT_EQ(list.substr(0, 26), "a 10:00:05\r\n//x 10:00:10\r\n");
    StartWith(list, 10, 0, 0, 0);
    sim.openResults["//x"] = false;  // what the shell says of such a name
    TickUntil(10, 0, 21);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"a", "b", "-y", "/z", "+//w"}));
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(SteppingTest, ACommentedOutEntryWithinTheWheelWaitIsNotRunAhead) {
    StartWith("A 11:00:00\r\nW001d 11:00:02\r\n//B 11:00:05\r\nC 11:00:30", 10, 59, 50, 10);
    TickUntil(11, 0, 31);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"A", "C"}));
    ASSERT_EQ(sim.inputs.size(), 3u);
    EXPECT_EQ(sim.inputs[2].a, -120);  // the wheel line still belongs to A
}

}  // namespace
}  // namespace kal
