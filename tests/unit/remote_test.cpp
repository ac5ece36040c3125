// The program's command line: the parser, the request and reply bytes, and the
// commands for the running copy carried out through the window's handlers.
#include "Fixture.h"
#include "RemoteCommands.h"

namespace kal {
namespace {

using S = SettingsFile;
using remote::Action;
using remote::Command;
using remote::Kind;

// The expected values list kind, duration in minutes, hour, minute, action and the JSON flag, and
// fields left out keep their defaults. Every duration becomes minutes: "1h05m" is 60 + 5 = 65, and
// "23h59m" is 23 * 60 + 59 = 1439, the longest one accepted.
TEST(RemoteParse, GoodArguments) {
    struct Case {
        std::vector<std::string> args;
        Command expected;
    };
    // A toolkit option may bring a value of its own, such as "offscreen" or ":9", which must not
    // be taken for a stray argument. Options may come in either order, and a value may follow a
    // space or an equals sign.
    const Case cases[] = {
        {{}, {}},
        {{"-platform", "offscreen", "-reverse"}, {}},  // the toolkit's own options pass
        {{"-display", ":9", "--status"}, {Kind::Status}},
        {{"--version"}, {Kind::Version}},
        {{"--help"}, {Kind::Help}},
        {{"--in", "45m"}, {Kind::In, 45}},
        {{"--in=90"}, {Kind::In, 90}},
        {{"--in", "1h30m"}, {Kind::In, 90}},
        {{"--in", "2h"}, {Kind::In, 120}},
        {{"--in", "1h05m"}, {Kind::In, 65}},
        {{"--in", "23h59m"}, {Kind::In, 1439}},
        {{"--in", "1"}, {Kind::In, 1}},
        {{"--in", "45m", "--hibernate"}, {Kind::In, 45, 0, 0, Action::Hibernate}},
        {{"--shutdown", "--in", "5m"}, {Kind::In, 5, 0, 0, Action::Shutdown}},
        {{"--at", "23:30"}, {Kind::At, 0, 23, 30}},
        {{"--at=7:05", "--hibernate"}, {Kind::At, 0, 7, 5, Action::Hibernate}},
        {{"--at", "00:00"}, {Kind::At, 0, 0, 0}},
        {{"--cancel"}, {Kind::Cancel}},
        {{"--status"}, {Kind::Status}},
        {{"--json", "--status"}, {Kind::Status, 0, 0, 0, Action::Keep, true}},
    };
    for (const Case& c : cases) {
        const remote::Parsed p = remote::ParseArguments(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        // Stops the test here, since the command means nothing when parsing failed.
        ASSERT_TRUE(p.ok) << joined << ": " << p.error;
        EXPECT_EQ(p.command, c.expected) << joined;
    }
}

// Rows that sit just past a limit or break one rule of the syntax, each with the reason the user
// is told.
TEST(RemoteParse, BadArgumentsSayWhy) {
    struct Case {
        std::vector<std::string> args;
        // Only a part of the message, so the wording around it may change freely.
        const char* says;
    };
    // The limits meet those of the good rows: 1439 minutes pass and 1440 do not, nor does 0. A
    // clock time needs two digits for the minute, so "23:5" fails although "7:05" is good, and a
    // duration with hours needs its closing m, so "1h30" fails.
    const Case cases[] = {
        {{"--in"}, "needs a value"},
        {{"--in", "0"}, "out of range"},
        {{"--in", "24h"}, "out of range"},
        {{"--in", "1440"}, "out of range"},
        {{"--in", "45s"}, "not a duration"},
        {{"--in", "-5"}, "not a duration"},
        {{"--in", "1h30"}, "not a duration"},
        {{"--in", "m"}, "not a duration"},
        {{"--in", "99999m"}, "not a duration"},
        {{"--in", ""}, "not a duration"},
        {{"--at", "24:00"}, "not a clock time"},
        {{"--at", "23:60"}, "not a clock time"},
        {{"--at", "23:5"}, "not a clock time"},
        {{"--at", "123:00"}, "not a clock time"},
        {{"--at", "2330"}, "not a clock time"},
        {{"--at", "23:30", "--in", "5"}, "cannot be used with '--at'"},
        {{"--cancel", "--status"}, "cannot be used with"},
        {{"--in", "5", "--hibernate", "--shutdown"}, "only one of"},
        {{"--hibernate"}, "go with --in or --at"},
        {{"--cancel", "--shutdown"}, "go with --in or --at"},
        {{"--json"}, "--json goes with --status"},
        {{"--cancel=now"}, "takes no value"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"45m"}, "unexpected argument '45m'"},
        {{"--"}, "unexpected argument"},
    };
    for (const Case& c : cases) {
        const remote::Parsed p = remote::ParseArguments(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_FALSE(p.ok) << joined;
        EXPECT_NE(p.error.find(c.says), std::string::npos) << joined << ": " << p.error;
    }
}

// A request is the command written as arguments, one to a line, each ended by a newline. Reading
// it back must give an equal command, action and JSON flag included.
TEST(RemoteRequest, RoundTripsAndRefusesWhatIsNotARemoteCommand) {
    const Command commands[] = {
        {Kind::In, 45, 0, 0, Action::Hibernate}, {Kind::At, 0, 7, 5, Action::Shutdown}, {Kind::Cancel},
        {Kind::Status, 0, 0, 0, Action::Keep, true}, {Kind::Status}};
    for (const Command& c : commands) {
        const remote::Parsed p = remote::ParseRequest(remote::FormatRequest(c));
        ASSERT_TRUE(p.ok) << remote::FormatRequest(c) << p.error;
        EXPECT_EQ(p.command, c) << remote::FormatRequest(c);
    }
    // The receiving side is stricter than the command line: version, help and toolkit options are
    // refused, and so are a last line without its newline and an empty argument. Ranges are
    // checked again here, so a duration of 0 is refused too.
    for (const char* bad : {"", "--version\n", "--help\n", "-display\n:9\n--status\n", "--status", "--in\n\n",
                            "--status\n\n", "--in\n0\n"})
        EXPECT_FALSE(remote::ParseRequest(bad).ok) << bad;

    // A reply is the exit code, a newline and then the text, which may hold newlines of its own.
    // Without a number or without the first newline it is no reply.
    remote::Reply r;
    ASSERT_TRUE(remote::ParseReply(remote::FormatReply({1, "not armed\n"}), r));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.text, "not armed\n");
    for (const char* bad : {"", "x\n", "\nabc", "0"}) EXPECT_FALSE(remote::ParseReply(bad, r)) << bad;
}

// The lock, the sending and the sleeping are passed in as functions, so each row plays a running,
// starting or silent copy without a second process or real waiting. The result is true when the
// caller holds the lock and should run as the program itself; otherwise the reply holds what to
// print and the exit status.
TEST(RemoteStart, TakesTheLockOrAsksTheCopyThatHoldsIt) {
    using remote::Outcome;
    struct Case {
        const char* what;
        Command command;
        int lockFreeAfter;                // tries until the lock is free (-1: never)
        std::vector<Outcome> outcomes;    // of the sends, in turn; the last one repeats
        std::string replyBytes;           // of a Done
        bool ours;
        int status;
        std::string says;  // a part of what is said
    };
    const Command status{Kind::Status};
    const Case cases[] = {
        {"no copy runs", status, 0, {}, "", true, 0, ""},
        {"a second start ends silently", {}, -1, {Outcome::Done}, "", false, 0, ""},
        {"the copy answers", status, -1, {Outcome::Done}, "0\narmed\n", false, 0, "armed\n"},
        {"the copy says no", {Kind::Cancel}, -1, {Outcome::Done}, "1\nbusy\n", false, 1, "kalvoreth: busy\n"},
        {"a copy starting: asked again", status, -1, {Outcome::NotRunning, Outcome::NotRunning, Outcome::Done},
         "0\nnot armed\n", false, 0, "not armed\n"},
        {"another command only looked: the lock becomes ours", status, 2, {Outcome::NotRunning}, "", true, 0, ""},
        {"never answers", status, -1, {Outcome::NotRunning}, "", false, 1, "takes no commands"},
        {"another user's", status, -1, {Outcome::Refused}, "", false, 1, "another user"},
        {"no answer in time", status, -1, {Outcome::NoAnswer}, "", false, 1, "did not answer"},
        {"an answer that is none", status, -1, {Outcome::Done}, "garbage", false, 1, "did not answer"},
    };
    for (const Case& c : cases) {
        int tries = 0, sends = 0, slept = 0;
        // Starts with a status that no row expects, so a reply left unfilled is noticed.
        remote::Reply said{42, "unset"};
        const bool ours = remote::TakeLockOrAsk(
            c.command, [&] { return c.lockFreeAfter >= 0 && tries++ >= c.lockFreeAfter; },
            [&](const std::string& request, std::string& reply) {
                EXPECT_EQ(request, remote::FormatRequest(c.command)) << c.what;
                // Sends beyond the list repeat its last outcome, so a single NotRunning stands for
                // a copy that never answers. A row with an empty list must get the lock before any
                // send, since size() - 1 would wrap around.
                const Outcome o = c.outcomes[std::min<std::size_t>(static_cast<std::size_t>(sends++), c.outcomes.size() - 1)];
                // The reply is filled only for Done, so the other outcomes must be told apart by
                // their code alone.
                if (o == Outcome::Done) reply = c.replyBytes;
                return o;
            },
            [&](int ms) { slept += ms; }, 50, 5000, said);
        EXPECT_EQ(ours, c.ours) << c.what;
        EXPECT_LE(slept, 5000) << c.what;  // bounded patience
        // With the lock taken there is no answer to print, so the reply is not looked at.
        if (c.ours) continue;
        EXPECT_EQ(said.exitCode, c.status) << c.what;
        EXPECT_NE(said.text.find(c.says), std::string::npos) << c.what << ": " << said.text;
        // A plain second start has nothing to ask and must not disturb the running copy with a
        // request.
        if (!remote::IsRemote(c.command)) {
            EXPECT_EQ(sends, 0) << c.what;
        }
    }
}

TEST(RemoteTexts, VersionAndHelp) {
    EXPECT_EQ(remote::VersionText("1.1.6.15"), "kalvoreth 1.1.6.15\n");
    // The folder is looked for with its indent and both newlines, so it has to stand on a line of
    // its own.
    const std::string help = remote::HelpText("kalvoreth", "/home/me/.local/share/kalvoreth");
    for (const char* part : {"--in DURATION", "--at HH:MM", "--cancel", "--status", "--json", "settings.txt",
                             "link_path.txt", "\n  /home/me/.local/share/kalvoreth\n"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// Commands go through the real parser and then straight to the dialog, without the request bytes
// or a sender in between.
class RemoteApplyTest : public ProgramTest {
protected:
    remote::Reply Run(const std::vector<std::string>& args) {
        const remote::Parsed p = remote::ParseArguments(args);
        EXPECT_TRUE(p.ok) << p.error;
        return remote::Apply(*dlg, p.command);
    }
    std::string Edits() { return view.texts[IDC_HOUR_EDIT] + ":" + view.texts[IDC_MINUTE_EDIT]; }
    // The status changes nothing in the tests that use it, so it can be read between steps.
    std::string Json() { return Run({"--status", "--json"}).text; }
};

// A length that is no preset becomes a clock time: 21:10 plus 45 minutes is 21:55. The 20 seconds
// already gone are dropped, so the power-off comes 44 minutes and 40 seconds after the command,
// while the text still says 45 minutes.
TEST_F(RemoteApplyTest, AnyDurationArmsTheClockTimeToTheMinuteAndPowersOffThere) {
    SetClock(21, 10, 20);
    WriteSettings({{S::kShutdownMode, 1}, {S::kSavedSetHour, 7}});
    Start();
    Tick();
    const remote::Reply r = Run({"--in", "45m"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.text, "armed: shutdown at 21:55 (clock time), 45 minutes left\n");
    EXPECT_EQ(dlg->m_bArmed, 1);
    EXPECT_EQ(view.radio, 1);
    EXPECT_EQ(Edits(), "21:55");
    EXPECT_FALSE(view.visible);  // SET sends the window to the tray
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(Json(), "{\"armed\": true, \"deadline\": \"21:55\", \"mode\": \"clock\", \"action\": \"shutdown\", "
                      "\"minutes_left\": 45}\n");
    // The tip is made by the tick, so one has to run before it is read.
    Tick();
    EXPECT_EQ(view.trayTip, "45 m");
    // The last second before the deadline must bring no request and the next one must.
    TickUntil(21, 54, 59);
    EXPECT_EQ(sim.shutdownRequests, 0);
    EXPECT_EQ(view.continueCaptions.size(), 1u);  // the extend prompt came, as after SET
    TickUntil(21, 55, 0);
    EXPECT_EQ(sim.shutdownRequests, 1);
}

// 30, 60 and 90 minutes match the choices of the countdown button, so the command selects that
// radio and choice instead of a clock time. From 21:10 they give 21:40, 22:10 and 22:40 in the
// edits.
TEST_F(RemoteApplyTest, ThePresetLengthsUseTheCountdownAsItsButtonDoes) {
    struct Case {
        const char* arg;
        int choice;
        const char* edits;
        const char* caption;
    };
    for (const Case& c : {Case{"30m", 0, "21:40", "30m後に電源を切る"}, Case{"1h", 1, "22:10", "1h後に電源を切る"},
                          Case{"90", 2, "22:40", "1h30m後に電源を切る"}}) {
        // Starts on the clock-time radio, so each row has to move it to the countdown.
        StartAt(21, 10, {{S::kPowerOffKind, 1}, {S::kCountdownChoice, 1}, {S::kSavedSetHour, 7}});
        const remote::Reply r = Run({"--in", c.arg});
        EXPECT_EQ(r.exitCode, 0) << c.arg;
        EXPECT_EQ(view.radio, 0) << c.arg;
        EXPECT_EQ(dlg->m_nCountdownChoice, c.choice) << c.arg;
        EXPECT_EQ(view.texts[IDC_COUNTDOWN_RADIO], c.caption) << c.arg;
        EXPECT_EQ(Edits(), c.edits) << c.arg;
        EXPECT_EQ(dlg->m_nSetHour, 7) << c.arg;  // the set time is kept for its radio
        EXPECT_NE(Json().find("\"mode\": \"countdown\""), std::string::npos) << c.arg;
        // The dialog was built on this view, so it is destroyed before the view is reset. The next
        // row then gets a new dialog on a blank view.
        dlg.reset();
        view = ScriptedView{};
        dlg = std::make_unique<CKalvorethDlg>(sim, view);
        dlg->m_strDataDir = dir.path();
    }
}

// At 21:10:30 the time 21:10 is the minute now running, so arming it would mean powering off at
// once. SET's question is asked first, and a No is reported to the caller as exit code 1.
TEST_F(RemoteApplyTest, TheCurrentMinuteAsksAsSetDoesAndNoLeavesItDisarmed) {
    SetClock(21, 10, 30);
    WriteSettings({{S::kShutdownMode, 1}});
    Start();
    Tick();
    view.messageAnswer = [](const ScriptedView::Message&) { return IDNO; };
    const remote::Reply r = Run({"--at", "21:10"});
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"終了しますか？"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(dlg->m_bArmed, 0);
    EXPECT_TRUE(view.visible);  // 時間の指定: the window comes back
    // About two more seconds within the same minute, which must not bring the refused power-off
    // after all.
    Tick(20);
    EXPECT_EQ(sim.shutdownRequests, 0);
}

// The program is already armed for an hour later when the second command names the current minute,
// so this also covers replacing a deadline.
TEST_F(RemoteApplyTest, TheCurrentMinuteAnsweredYesPowersOff) {
    SetClock(21, 10, 30);
    WriteSettings({{S::kShutdownMode, 1}});
    Start();
    Tick();
    const remote::Reply r = Run({"--in", "1h", "--shutdown"});
    ASSERT_EQ(r.exitCode, 0);
    view.messageAnswer = [](const ScriptedView::Message&) { return IDYES; };
    const remote::Reply now = Run({"--at", "21:10"});
    // One message in all, so the first command asked nothing.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"終了しますか？"});
    EXPECT_EQ(now.exitCode, 0);
    EXPECT_EQ(now.text, "powering off now: shutdown (confirmed in the window)\n");
    // No tick runs after the command, so the request was made while the command was carried out.
    EXPECT_EQ(sim.shutdownRequests, 1);
}

// The option overrides the saved shutdown for one deadline. The setting in the file stays 1 all
// along, and the caption shows the override until the resume.
TEST_F(RemoteApplyTest, HibernateIsForThisTimeOnlyAndNotSaved) {
    StartAt(21, 10, {{S::kShutdownMode, 1}});
    EXPECT_EQ(Run({"--at", "21:20", "--hibernate"}).exitCode, 0);
    // In the caption # stands for hibernation and - for a choice that holds only once.
    EXPECT_EQ(view.texts[IDC_SET], "SET#-");
    EXPECT_EQ(SettingAt(S::kShutdownMode), 1);
    EXPECT_NE(Json().find("\"action\": \"hibernate\""), std::string::npos);
    TickUntil(21, 20, 0);
    EXPECT_EQ(sim.hibernations, 1);
    EXPECT_EQ(sim.shutdownRequests, 0);
    EXPECT_EQ(view.texts[IDC_SET], "SET");  // the saved choice is back after the resume
}

// The extend prompt comes three minutes before the deadline, so 21:10 prompts at 21:07 and the new
// deadline, 21:07 plus 20 minutes, prompts at 21:24. The prompt already answered for the old
// deadline must not keep the new one from coming.
TEST_F(RemoteApplyTest, ReArmingMovesTheDeadlineAndBringsItsPromptsBack) {
    StartAt(21, 0, {{S::kShutdownMode, 1}});
    Run({"--at", "21:10"});
    TickUntil(21, 7, 1);
    ASSERT_EQ(view.continueCaptions.size(), 1u);  // answered いいえ by default
    EXPECT_EQ(Run({"--in", "20m"}).text, "armed: shutdown at 21:27 (clock time), 20 minutes left\n");
    TickUntil(21, 10, 30);
    EXPECT_EQ(sim.shutdownRequests, 0);  // the old deadline passed
    TickUntil(21, 24, 1);
    EXPECT_EQ(view.continueCaptions.size(), 2u);
    TickUntil(21, 27, 0);
    EXPECT_EQ(sim.shutdownRequests, 1);
}

// Cancelling works like the window's own way back to choosing a time: it disarms and shows the
// window. With nothing armed it only says so.
TEST_F(RemoteApplyTest, CancelIsSpecifyTimeAndLeavesNoPowerOff) {
    StartAt(21, 0, {{S::kShutdownMode, 1}});
    EXPECT_EQ(Run({"--cancel"}).text, "not armed: nothing to cancel\n");
    Run({"--at", "21:05"});
    // The window has to be hidden first, or finding it visible after the cancel would prove
    // nothing.
    ASSERT_FALSE(view.visible);
    const remote::Reply r = Run({"--cancel"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(dlg->m_bArmed, 0);
    EXPECT_TRUE(view.visible);
    // Deadline and minutes are null when disarmed, but both keys stay, and mode and action still
    // tell what SET would do.
    EXPECT_EQ(Json(), "{\"armed\": false, \"deadline\": null, \"mode\": \"clock\", \"action\": \"shutdown\", "
                      "\"minutes_left\": null}\n");
    EXPECT_EQ(Run({"--status"}).text, "not armed (SET would shutdown)\n");
    // Runs a minute past the cancelled 21:05.
    TickUntil(21, 6, 0);
    EXPECT_EQ(sim.shutdownRequests, 0);
}

// Minutes are counted from the start of the current minute: from 23:50 to 00:15 is 10 + 15 = 25,
// although at 23:50:40 only 24 minutes and 20 seconds are left. The deadline is earlier in the day
// than now and so belongs to tomorrow.
TEST_F(RemoteApplyTest, StatusCountsTheMinutesAsTheTooltipDoes) {
    SetClock(23, 50, 40);
    WriteSettings({{S::kShutdownMode, 0}});
    Start();
    Tick();
    Run({"--at", "0:15"});  // past midnight
    EXPECT_EQ(Run({"--status"}).text, "armed: hibernate at 00:15 (clock time), 25 minutes left\n");
    Tick();
    EXPECT_EQ(view.trayTip, "25 m");
}

// Minimised with nothing due, the minutes pass without a tick: a command then
// first gets the tick its minute would have had, and a status, which may come
// during a wait of the list run, gets none.
TEST_F(RemoteApplyTest, AfterQuietMinutesACommandReadsTheMinuteAndAStatusTicksNothing) {
    // Minutes are let pass without a tick only when the folder is watched and changes to the list
    // show in it, so both are switched on before the start.
    view.watchesFolders = true;
    sim.changesShowInFolder = true;
    StartAt(9, 0, {{S::kCountdownChoice, 0}});
    view.minimized = true;
    dlg->OnTickTimer();
    // Without this state the rest would pass for the wrong reason, so the test stops here if a
    // tick is still due for the minute.
    ASSERT_NE(dlg->m_timeMinuteDue, CKalvorethDlg::kNoTick) << "the minutes pass without a tick";
    // Moves the clock alone and runs no tick, so the dialog still holds 9:00.
    sim.Advance(3600LL * 1000 + 20 * 1000);  // 10:00:20
    // Counts how often a tick was scheduled; the status must leave the number as it is.
    const int schedules = view.schedules;
    EXPECT_EQ(Run({"--status"}).exitCode, 0);
    EXPECT_EQ(view.schedules, schedules) << "no tick for the status";
    Run({"--in", "30m"});
    // A start from the stale 9:00 would have given 9:30.
    EXPECT_EQ(Edits(), "10:30");  // from the minute now, not from the last tick's 9:00
}

}  // namespace
}  // namespace kal
