// The list run on the simulated machine: what opens, in which order, with
// which waits; the wheel event; the rewrite; what ends the run early.
#include <filesystem>

#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

// Each test writes settings and a list file, starts the program on the simulated machine, runs the
// list, and then reads what the simulator and the scripted view recorded. Time is simulated as
// well, so waits can be measured exactly through sim.nowMs.
class LinkRunTest : public ProgramTest {
protected:
    void StartWith(const std::string& list, std::map<int, std::int32_t> fields = {}) {
        SetClock(10, 0, 0);
        // emplace does not replace an existing key, so values passed by the test win over these
        // two defaults.
        fields.emplace(S::kLinkMode, 0);
        fields.emplace(S::kWaitNormalSetting, 0);
        WriteSettings(fields);
        // The settings and the list have to be on disk before Start(), which brings the program up
        // with them.
        dir.Write("link_path.txt", list);
        Start();
        Tick();
    }
    // Launches the simulator was told to fail are recorded too, so this shows what was tried, in
    // order.
    std::vector<std::string> Opened() {
        std::vector<std::string> out;
        for (const auto& l : sim.launches) out.push_back(l.target);
        return out;
    }
    std::vector<int> Wheels() {
        std::vector<int> out;
        for (const auto& i : sim.inputs)
            if (i.kind == SimPlatform::InputKind::Wheel) out.push_back(i.a);
        return out;
    }
};

TEST_F(LinkRunTest, OpensLaunchableLinesAndAdvancesTheSchedules) {
    StartWith("a.txt\r\n-b.txt\r\n*k.txt\r\n//d.txt\r\ne.txt 12:00:00\r\n");
    dlg->OnCommand(IDC_LINK);
    // b.txt is skipped this time and d.txt is disabled, while e.txt waits for noon and the clock
    // stands at 10:00. The rewrite still takes the "-" off b.txt, so the next run would open it.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"a.txt", "k.txt"}));
    EXPECT_EQ(dir.Read("link_path.txt"), "a.txt\r\nb.txt\r\nk.txt\r\n//d.txt\r\ne.txt 12:00:00\r\n");
    EXPECT_EQ(Wheels(), std::vector<int>{0});  // sent also when nothing was summed
    EXPECT_EQ(dlg->m_bArmed, 0);              // LAUNCH mode: no SET
    EXPECT_EQ(dlg->m_bLinkButtonIdle, 1);
}

// A Shift-JIS list whose katakana bytes also form UTF-8: the system gets the
// names as the list means them, and the file keeps its bytes.
TEST_F(LinkRunTest, ShiftJisLinesThatAlsoReadAsUtf8OpenWhatTheyName) {
    const std::string kanaSjis = "\xC3\xBD.kaltxt";  // ﾃｽ.kaltxt
    const std::string kanaUtf8 = "ﾃｽ.kaltxt";
    const std::string fullSjis = "\x83\x65\x83\x58\x83\x67.txt";  // テスト.txt
    StartWith(kanaSjis + "\r\n" + fullSjis + "\r\n報告.txt\r\n-x.txt");
    dlg->OnCommand(IDC_LINK);
    EXPECT_EQ(Opened(), (std::vector<std::string>{kanaUtf8, fullSjis, "報告.txt"}));
    EXPECT_EQ(dir.Read("link_path.txt"), kanaSjis + "\r\n" + fullSjis + "\r\n報告.txt\r\nx.txt");

    // The same bytes in a UTF-8 list mean what UTF-8 says; and where only the
    // bytes as they are name a file, that file is opened.
    sim.launches.clear();
    dir.Write("link_path.txt", kanaSjis + "\r\nテスト.txt");
    dlg->OnCommand(IDC_LINK);
    EXPECT_EQ(Opened(), (std::vector<std::string>{"ý.kaltxt", "テスト.txt"}));
    struct Case {
        std::string list, existing;
        std::vector<std::string> opened;
    } cases[] = {
        // Café.txt in UTF-8 reads as katakana in Shift-JIS: the list is decided Shift-JIS.
        {"Caf\xC3\xA9.txt\r\n" + kanaSjis, "Caf\xC3\xA9.txt", {"Caf\xC3\xA9.txt", kanaUtf8}},
        {"Caf\xC3\xA9.txt\r\n" + kanaSjis, "", {"Caf\xEF\xBE\x83\xEF\xBD\xA9.txt", kanaUtf8}},
        // A katakana list a drop added a UTF-8 line to: decided UTF-8.
        {kanaSjis + "\r\n報告.txt", "ﾃｽ.kaltxt", {kanaUtf8, "報告.txt"}},
        {kanaSjis + "\r\n報告.txt", "", {"ý.kaltxt", "報告.txt"}},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());  // the lines name files of the current folder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        sim.launches.clear();
        if (!c.existing.empty()) dir.Write(c.existing, "x");
        dir.Write("link_path.txt", c.list);
        dlg->OnCommand(IDC_LINK);
        EXPECT_EQ(Opened(), c.opened);
        if (!c.existing.empty()) std::filesystem::remove(Utf8Path(dir.File(c.existing)));
    }
    std::filesystem::current_path(before);
}

TEST_F(LinkRunTest, MaximiseBlocksFollowEveryLineEvenDisabledOnes) {
    StartWith("WMAX\r\na.txt\r\nWDEF\r\nb.txt\r\n//WMAX\r\nc.txt");
    dlg->RunLinkList();
    ASSERT_EQ(sim.launches.size(), 3u);
    EXPECT_EQ(sim.launches[0].showCmd, SW_MAXIMIZE);
    EXPECT_EQ(sim.launches[1].showCmd, SW_SHOW);
    // The disabled "//WMAX" opens a block all the same, so c.txt is maximised.
    EXPECT_EQ(sim.launches[2].showCmd, SW_MAXIMIZE);
}

TEST_F(LinkRunTest, WheelSumWaitsAndPositionedMaximise) {
    StartWith("WMAX 500 500\r\nW002d\r\na.txt 005\r\nW003d\r\nC005");
    // Has to come before the run: without it the C005 wait and the WMAX position would not be in
    // force.
    dlg->LoadTimedList();  // takes C005 and the position
    const std::int64_t t0 = sim.nowMs;
    dlg->RunLinkList();
    EXPECT_EQ(Opened(), std::vector<std::string>{"a.txt"});
    // The wheel lines are summed and sent once: 2 and 3 notches down at 120 units each make -600.
    EXPECT_EQ(Wheels(), std::vector<int>{-600});
    // 5 s before a.txt, 1 s after it, the 5 s wheel wait, 1 s after the wheel.
    EXPECT_EQ(sim.nowMs - t0, 12000);
    EXPECT_EQ(sim.inputs.front().kind, SimPlatform::InputKind::Move);
    // 500 is read as thousandths of the screen: 500 * 65536 / 1000 = 32768, the middle. The
    // pointer move comes before any other input.
    EXPECT_EQ(sim.inputs.front().a, 32768);
    EXPECT_EQ(sim.inputs.front().b, 32768);
}

TEST_F(LinkRunTest, QuitSuffixEndsTheProgramWithoutRewrite) {
    const std::string list = "-x.txt\r\npage.html 010 QUIT\r\nb.txt";
    StartWith(list);
    const std::int64_t t0 = sim.nowMs;
    dlg->RunLinkList();
    EXPECT_EQ(Opened(), std::vector<std::string>{"page.html"});
    // The ten seconds of "010" plus one more second.
    EXPECT_EQ(sim.nowMs - t0, 11000);
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.quitCode, 0);
    // The file still has "-x.txt": ending the program by QUIT leaves the schedules where they
    // were. b.txt is not reached, and no wheel event is sent.
    EXPECT_EQ(dir.Read("link_path.txt"), list);
    EXPECT_TRUE(Wheels().empty());
}

TEST_F(LinkRunTest, AFailingLineStopsTheRunAndKeepsTheFile) {
    const std::string list = "*a.txt\r\nb.txt\r\nmissing.txt\r\nd.txt";
    // Link mode 1 would arm the program after a complete run, so the unarmed state checked below
    // comes from the failure.
    StartWith(list, {{S::kLinkMode, 1}});
    sim.openResults["missing.txt"] = false;
    dlg->RunLinkList();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"a.txt", "b.txt", "missing.txt"}));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"指定したアプリケーションまたはファイルが実行できません"});
    // The "*" stays on a.txt although that file was opened, because a run that stops early writes
    // nothing back.
    EXPECT_EQ(dir.Read("link_path.txt"), list);
    EXPECT_EQ(dlg->m_bArmed, 0);
    EXPECT_EQ(dlg->m_nLastLaunchResult, 1);
}

TEST_F(LinkRunTest, AtMostAHundredLinesRunButEverySchedulesAdvances) {
    std::string list;
    for (int i = 0; i < 150; ++i) list += (i ? "\r\n*" : "*") + std::to_string(i) + ".txt";
    StartWith(list);
    dlg->RunLinkList();
    EXPECT_EQ(sim.launches.size(), 100u);
    EXPECT_EQ(sim.launches.back().target, "99.txt");
    EXPECT_EQ(dir.Read("link_path.txt").find('*'), std::string::npos);
}

TEST_F(LinkRunTest, LinkModeArmsAfterTheRunUnlessAStartUpRunIsPending) {
    StartWith("a.txt", {{S::kLinkMode, 1}});
    // While a start-up run is pending the list still runs but the program stays unarmed; the
    // second run, with the flag cleared, arms it.
    dlg->m_bStartupPending = 1;
    dlg->RunLinkList();
    EXPECT_EQ(dlg->m_bArmed, 0);
    dlg->m_bStartupPending = 0;
    dlg->RunLinkList();
    EXPECT_EQ(dlg->m_bArmed, 1);
    EXPECT_FALSE(view.visible);
    // The LAUNCH command runs in LAUNCH mode whatever the mode.
    dlg->OnSpecifyTime();
    dlg->OnCommand(ID_LAUNCH);
    EXPECT_EQ(dlg->m_bArmed, 0);
    // The command leaves the stored mode at 1 and ignores it for its own run.
    EXPECT_EQ(dlg->m_bLinkMode, 1);
}

TEST_F(LinkRunTest, EditsSavedDuringTheRunAreNotOverwritten) {
    StartWith("-a.txt\r\nb.txt 003");
    // The three-second wait of b.txt gives the hook a chance to replace the file in mid-run. The
    // "-" on a.txt means a rewrite is due, so the run has something to hold back when it finds the
    // changed text.
    sim.onSleep = [&](std::int64_t) { dir.Write("link_path.txt", "user edit"); };
    dlg->RunLinkList();
    EXPECT_EQ(dir.Read("link_path.txt"), "user edit");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"link_path.txtが開けません"});
}

TEST_F(LinkRunTest, RefusalsBeforeAnythingRuns) {
    StartWith("a.txt");
    // An empty minute is refused before the list is run. With a valid minute but no list file, the
    // second call fails at the next hurdle, which is why the messages come in this order.
    view.texts[IDC_MINUTE_EDIT] = "";
    dlg->RunLinkList();
    std::remove(dir.File("link_path.txt").c_str());
    view.texts[IDC_MINUTE_EDIT] = "5";
    dlg->RunLinkList();
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"適切な値を入力してください", "link_path.txtが開けません"}));
    EXPECT_TRUE(sim.launches.empty());
}

TEST_F(LinkRunTest, WatchedLaunchOfTheCloseTarget) {
    StartWith("CLOSE browser.exe\r\npage.html");
    dlg->LoadTimedList();
    // Ties the page to the program named by the CLOSE line, which is already running but has no
    // window yet.
    sim.executables["page.html"] = "browser.exe";
    sim.processes = {{40, "browser.exe"}};
    // Soon after the start no new window appears: launched again until one does.
    int opens = 0;
    sim.onSleep = [&](std::int64_t) {
        // The window appears during a wait after the second launch. The first launch therefore
        // finds none and is repeated, and the second ends the watching.
        if (sim.launches.size() == 2 && sim.windows.empty()) sim.windows.push_back({7, false, true, 40});
        opens = static_cast<int>(sim.launches.size());
    };
    dlg->RunLinkList();
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(dlg->m_nLastLaunchResult, 0);
    // A minute after the start no watching: one launch.
    sim.launches.clear();
    sim.windows.clear();
    sim.Advance(60000);
    EXPECT_EQ(dlg->LaunchEntry("page.html", SW_SHOW), 0);
    EXPECT_EQ(sim.launches.size(), 1u);
    // The start-up list run never watches.
    sim.Advance(-60000);
    // The clock was just put back, so lateness no longer rules out watching and the flag has to do
    // it.
    dlg->m_bStartupLinkRun = 1;
    EXPECT_EQ(dlg->LaunchEntry("page.html", SW_SHOW), 0);
}

TEST_F(LinkRunTest, CloseProgramsNamedAsksEachInstanceUntilNoneIsLeft) {
    StartWith("");
    sim.processes = {{1, "app.exe"}, {2, "app.exe"}, {3, "App.exe"}, {4, "hidden.exe"}};
    // The fields are id, owned, visible and pid. Window 12 is owned and 14 is hidden, so neither
    // may be asked to close; 11 and 13 are the main windows of the two instances.
    sim.windows = {{11, false, true, 1}, {12, true, true, 2}, {13, false, true, 2}, {14, false, false, 4}};
    // Plays programs that obey: a request to 11 ends process 1, and one to 13 ends process 2. The
    // loop under test can then see the name disappear.
    sim.onCloseRequest = [&](std::uint64_t w) {
        std::erase_if(sim.processes, [&](const auto& p) { return (w == 11 && p.pid == 1) || (w == 13 && p.pid == 2); });
    };
    dlg->CloseProgramsNamed("app.exe");
    EXPECT_EQ(sim.closeRequests, (std::vector<std::uint64_t>{11, 13}));
    EXPECT_EQ(sim.processes.size(), 2u);  // App.exe does not match
    // A program with only hidden windows gets nothing and is given up on after 100 passes.
    const std::int64_t t0 = sim.nowMs;
    dlg->CloseProgramsNamed("hidden.exe");
    EXPECT_EQ(sim.closeRequests.size(), 2u);
    // The hidden program does not go away by itself, so the pass limit must end the loop: 100
    // passes of at most 50 ms are 5 seconds.
    EXPECT_LE(sim.nowMs - t0, 100 * 50);
}

TEST_F(LinkRunTest, LinkButtonWithCtrlCyclesTheTimedLaunchState) {
    StartWith("");
    struct Case {
        int before;
        bool shift;
        int after;
        const char* caption;
    };
    view.ctrl = true;
    // The cases form a chain, each starting in the state the last one left. Ctrl alone switches
    // between 0 and 1 and leads from 2 to 1; with Shift, 0 and 1 go to 2, and 2 goes back to 0.
    for (const Case& c : {Case{0, false, 1, "LAUNCH*"}, Case{1, false, 0, "LAUNCH"}, Case{0, true, 2, "LAUNCH-"},
                          Case{2, false, 1, "LAUNCH*"}, Case{1, true, 2, "LAUNCH-"}, Case{2, true, 0, "LAUNCH"}}) {
        EXPECT_EQ(dlg->m_nTimedLaunchState, c.before);
        view.shift = c.shift;
        dlg->OnCommand(IDC_LINK);
        EXPECT_EQ(dlg->m_nTimedLaunchState, c.after);
        EXPECT_EQ(view.texts[IDC_LINK], c.caption);
        EXPECT_EQ(SettingAt(S::kTimedLaunchState), c.after);
        // The timed tables exist in states 0 and 1 and are dropped in state 2.
        EXPECT_EQ(dlg->m_pTimedTables != nullptr, c.after != 2);
    }
    // With Ctrl held the button changes the state and does not run the list.
    EXPECT_TRUE(sim.launches.empty());
}

TEST_F(LinkRunTest, TrayToggleOfTimedLaunchRequestsAStartUpRun) {
    StartWith("", {{S::kTimedLaunchState, 1}});
    dlg->OnCommand(ID_TOGGLE_TIMED_LAUNCH);
    EXPECT_EQ(dlg->m_nTimedLaunchState, 2);
    EXPECT_EQ(dlg->m_bStartupPending, 0);
    view.ctrl = true;
    dlg->OnCommand(ID_TOGGLE_TIMED_LAUNCH);
    EXPECT_EQ(dlg->m_nTimedLaunchState, 1);
    // Ctrl leads from 2 back to 1 and asks for a start-up run, which the plain toggle above did
    // not do.
    EXPECT_EQ(dlg->m_bStartupPending, 1);
    view.ctrl = false;
    // Without Ctrl the toggle steps on from 1 to 2, as at the start, and the second one reaches 0.
    dlg->OnCommand(ID_TOGGLE_TIMED_LAUNCH);
    dlg->OnCommand(ID_TOGGLE_TIMED_LAUNCH);
    EXPECT_EQ(dlg->m_nTimedLaunchState, 0);
    EXPECT_EQ(SettingAt(S::kTimedLaunchState), 0);
    dlg->OnCommand(ID_STARTUP_LINK_OFF);
    EXPECT_EQ(view.texts[IDC_STARTUP], "ｽﾀｰﾄｱｯﾌﾟ S");
    EXPECT_EQ(SettingAt(S::kStartupLinkOff), 1);
}

}  // namespace
}  // namespace kal
