// The program's own command line: --version, --help, and the commands that arm,
// cancel or ask the running copy (--in, --at, --cancel, --status).
// Parsing and the replies are plain C++; arming goes through the window's handlers.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kal {

class CKalvorethDlg;

namespace remote {

enum class Kind {
    Start,    // no option of ours: the program starts as usual
    Version,  // --version
    Help,     // --help
    In,       // --in DURATION
    At,       // --at HH:MM
    Cancel,   // --cancel
    Status,   // --status [--json]
};

// The power-off of this arming only; Keep leaves SET's choice as it is.
enum class Action { Keep, Shutdown, Hibernate };

struct Command {
    Kind kind = Kind::Start;
    int minutes = 0;  // In: 1..1439
    int hour = 0;     // At
    int minute = 0;   // At
    Action action = Action::Keep;
    bool json = false;  // Status
    bool operator==(const Command&) const = default;
};

struct Parsed {
    bool ok = true;
    Command command;
    std::string error;  // when !ok: one line, without the program's name
};

// The arguments after the program's name. Arguments that begin with a single '-'
// belong to the window toolkit (-display, -platform, ...) and are passed over;
// anything else that is not ours is an error.
Parsed ParseArguments(const std::vector<std::string>& args);

// Commands that act on the running copy.
bool IsRemote(const Command& c);

// A command as the running copy receives it: its canonical arguments, one per
// line; ParseRequest reads it back (and refuses anything but a remote command).
std::string FormatRequest(const Command& c);
Parsed ParseRequest(const std::string& request);

// What the running copy answers: the exit status for the caller and its text.
struct Reply {
    int exitCode = 0;
    std::string text;  // ends in a newline
};
// Reply bytes: the status as a decimal line, then the text.
std::string FormatReply(const Reply& r);
bool ParseReply(const std::string& bytes, Reply& r);

// How an exchange with the running copy went.
enum class Outcome { Done, NotRunning, Refused, NoAnswer };

// The start of a program that was given `command`: takes the instance lock
// (`takeLock`), or else, for a remote command, hands it to the copy that holds
// the lock (`send`, which fills in the reply's bytes). The holder may be a copy
// still starting (not yet listening) or another command that only looks whether
// one runs: both are tried again every `retryMs` until one of them answers, for
// `patienceMs` at most (`sleep` waits). True when the lock is ours; otherwise
// `said` is what to tell the caller and the exit status (0, silently, for a
// second start without a command).
bool TakeLockOrAsk(const Command& command, const std::function<bool()>& takeLock,
                   const std::function<Outcome(const std::string& request, std::string& reply)>& send,
                   const std::function<void(int ms)>& sleep, int retryMs, int patienceMs, Reply& said);

// The power-off timer as the window shows it.
struct Status {
    bool armed = false;
    int hour = 0, minute = 0;  // the deadline (the time edits)
    bool countdown = false;    // the countdown radio, else the set time
    bool shutdown = false;     // else hibernate
    int minutesLeft = 0;
};
Status CurrentStatus(CKalvorethDlg& dlg);
std::string FormatStatus(const Status& s, bool json);

// Carries out a remote command through the window's handlers, as a user would:
// the radio and the time edits, then SET; --cancel is 時間の指定.
Reply Apply(CKalvorethDlg& dlg, const Command& c);

// The texts of --version and --help. `folder` is the program's own folder.
std::string VersionText(const std::string& version);
std::string HelpText(const std::string& program, const std::string& folder);

}  // namespace remote
}  // namespace kal
