// The program's own options and the commands for its running copy.
#include "RemoteCommands.h"

#include <cstddef>

#include "KalvorethDlg.h"

namespace kal::remote {
namespace {

constexpr int kMaxMinutes = 23 * 60 + 59;  // a clock time a day ahead would be the current minute

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits at `i` (at most 4 of them), advancing `i`.
bool ReadNumber(const std::string& s, std::size_t& i, int& value) {
    const std::size_t from = i;
    value = 0;
    while (i < s.size() && IsDigit(s[i])) {
        if (i - from == 4) return false;
        value = value * 10 + (s[i++] - '0');
    }
    return i > from;
}

// "90" (minutes), "45m", "2h", "1h30m".
bool ParseDuration(const std::string& s, int& minutes) {
    std::size_t i = 0;
    int n = 0;
    if (!ReadNumber(s, i, n)) return false;
    if (i == s.size()) {
        minutes = n;
        return true;
    }
    if (s[i] == 'm') {
        minutes = n;
        return i + 1 == s.size();
    }
    if (s[i] != 'h') return false;
    minutes = n * 60;
    if (++i == s.size()) return true;
    if (!ReadNumber(s, i, n) || i + 1 != s.size() || s[i] != 'm') return false;
    minutes += n;
    return true;
}

// "23:30", "7:05".
bool ParseClock(const std::string& s, int& hour, int& minute) {
    std::size_t i = 0;
    if (!ReadNumber(s, i, hour) || i == 0 || i > 2 || i >= s.size() || s[i] != ':') return false;
    const std::size_t from = ++i;
    if (!ReadNumber(s, i, minute) || i != s.size() || i - from != 2) return false;
    return hour <= 23 && minute <= 59;
}

Parsed Fail(std::string error) {
    Parsed p;
    p.ok = false;
    p.error = std::move(error);
    return p;
}

std::string Two(int v) { return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

const char* ActionName(bool shutdown) { return shutdown ? "shutdown" : "hibernate"; }

}  // namespace

Parsed ParseArguments(const std::vector<std::string>& args) {
    Parsed p;
    Command& c = p.command;
    bool actionGiven = false, jsonGiven = false;
    std::string first;  // the command option already given
    const auto setKind = [&](Kind k, const std::string& name) {
        if (c.kind != Kind::Start) return false;
        c.kind = k;
        first = name;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool hasValue = false;
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            const std::size_t eq = a.find('=');
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
                a.erase(eq);
                hasValue = true;
            }
        } else if (a.size() > 1 && a[0] == '-' && a[1] != '-') {
            // The toolkit's, with its value when one follows.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') ++i;
            continue;
        } else {
            return Fail("unexpected argument '" + a + "'");
        }
        const bool takesValue = a == "--in" || a == "--at";
        if (hasValue && !takesValue) return Fail("option '" + a + "' takes no value");
        if (takesValue && !hasValue) {
            if (i + 1 == args.size()) return Fail("option '" + a + "' needs a value");
            value = args[++i];
        }
        if (a == "--version" || a == "--help" || a == "--in" || a == "--at" || a == "--cancel" || a == "--status") {
            const Kind k = a == "--version" ? Kind::Version
                           : a == "--help"  ? Kind::Help
                           : a == "--in"    ? Kind::In
                           : a == "--at"    ? Kind::At
                           : a == "--cancel" ? Kind::Cancel
                                             : Kind::Status;
            if (!setKind(k, a)) return Fail("'" + a + "' cannot be used with '" + first + "'");
        } else if (a == "--hibernate" || a == "--shutdown") {
            if (actionGiven) return Fail("give only one of --hibernate and --shutdown");
            actionGiven = true;
            c.action = a == "--hibernate" ? Action::Hibernate : Action::Shutdown;
        } else if (a == "--json") {
            jsonGiven = true;
            c.json = true;
        } else {
            return Fail("unknown option '" + a + "'");
        }
        if (c.kind == Kind::In && a == "--in") {
            if (!ParseDuration(value, c.minutes))
                return Fail("'" + value + "' is not a duration: write minutes (90), or hours and minutes (45m, 2h, 1h30m)");
            if (c.minutes < 1 || c.minutes > kMaxMinutes)
                return Fail("the duration '" + value + "' is out of range: 1 minute to 23h59m");
        } else if (c.kind == Kind::At && a == "--at") {
            if (!ParseClock(value, c.hour, c.minute))
                return Fail("'" + value + "' is not a clock time: write HH:MM, from 00:00 to 23:59");
        }
    }
    if (actionGiven && c.kind != Kind::In && c.kind != Kind::At)
        return Fail("--hibernate and --shutdown go with --in or --at");
    if (jsonGiven && c.kind != Kind::Status) return Fail("--json goes with --status");
    return p;
}

bool IsRemote(const Command& c) {
    return c.kind == Kind::In || c.kind == Kind::At || c.kind == Kind::Cancel || c.kind == Kind::Status;
}

std::string FormatRequest(const Command& c) {
    std::string s;
    switch (c.kind) {
    case Kind::In: s = "--in\n" + std::to_string(c.minutes) + "\n"; break;
    case Kind::At: s = "--at\n" + Two(c.hour) + ":" + Two(c.minute) + "\n"; break;
    case Kind::Cancel: s = "--cancel\n"; break;
    case Kind::Status: s = c.json ? "--status\n--json\n" : "--status\n"; break;
    default: return {};
    }
    if (c.action == Action::Hibernate) s += "--hibernate\n";
    if (c.action == Action::Shutdown) s += "--shutdown\n";
    return s;
}

Parsed ParseRequest(const std::string& request) {
    std::vector<std::string> args;
    std::size_t from = 0;
    while (from < request.size()) {
        const std::size_t nl = request.find('\n', from);
        if (nl == std::string::npos) return Fail("a request ends in a newline");
        args.push_back(request.substr(from, nl - from));
        from = nl + 1;
    }
    // Only our own options, each a whole line: nothing passes over as the toolkit's.
    for (const std::string& a : args)
        if (a.empty() || (a[0] == '-' && a.compare(0, 2, "--") != 0)) return Fail("bad request");
    Parsed p = ParseArguments(args);
    if (p.ok && !IsRemote(p.command)) return Fail("not a command for the running program");
    return p;
}

std::string FormatReply(const Reply& r) { return std::to_string(r.exitCode) + "\n" + r.text; }

bool ParseReply(const std::string& bytes, Reply& r) {
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string::npos || nl == 0 || nl > 3) return false;
    int code = 0;
    for (std::size_t i = 0; i < nl; ++i) {
        if (!IsDigit(bytes[i])) return false;
        code = code * 10 + (bytes[i] - '0');
    }
    r.exitCode = code;
    r.text = bytes.substr(nl + 1);
    return true;
}

bool TakeLockOrAsk(const Command& command, const std::function<bool()>& takeLock,
                   const std::function<Outcome(const std::string& request, std::string& reply)>& send,
                   const std::function<void(int ms)>& sleep, int retryMs, int patienceMs, Reply& said) {
    const std::string request = FormatRequest(command);
    for (int waited = 0;; waited += retryMs) {
        if (takeLock()) return true;
        // A second start of the same program file ends at once, silently.
        said = {0, ""};
        if (!IsRemote(command)) return false;
        std::string bytes;
        const Outcome outcome = send(request, bytes);
        if (outcome == Outcome::NotRunning && waited < patienceMs) {
            sleep(retryMs);
            continue;
        }
        switch (outcome) {
        case Outcome::Done:
            if (ParseReply(bytes, said)) {
                if (said.exitCode != 0) said.text = "kalvoreth: " + said.text;
                return false;
            }
            break;
        case Outcome::NotRunning:
            said = {1, "kalvoreth: the running copy takes no commands (an older version? quit it and start it again)\n"};
            return false;
        case Outcome::Refused:
            said = {1, "kalvoreth: refused: the running copy belongs to another user\n"};
            return false;
        case Outcome::NoAnswer: break;
        }
        said = {1, "kalvoreth: the running copy did not answer (is its window asking something?)\n"};
        return false;
    }
}

Status CurrentStatus(CKalvorethDlg& dlg) {
    Status s;
    s.armed = dlg.m_bArmed != 0;
    s.hour = dlg.m_nEditHour;
    s.minute = dlg.m_nEditMinute;
    s.countdown = dlg.m_nPowerOffKind == 0;
    s.shutdown = dlg.m_bShutdownMode != 0;
    // As the tray's tooltip counts: whole minutes from the current one.
    s.minutesLeft = MinutesAround(s.hour * 60 + s.minute, dlg.Local(dlg.m_platform.Now()).MinuteOfDay());
    return s;
}

std::string FormatStatus(const Status& s, bool json) {
    const std::string mode = s.countdown ? "countdown" : "clock";
    if (json) {
        std::string j = "{\"armed\": ";
        j += s.armed ? "true" : "false";
        j += ", \"deadline\": " + (s.armed ? "\"" + Two(s.hour) + ":" + Two(s.minute) + "\"" : std::string("null"));
        j += ", \"mode\": \"" + mode + "\"";
        j += ", \"action\": \"" + std::string(ActionName(s.shutdown)) + "\"";
        j += ", \"minutes_left\": " + (s.armed ? std::to_string(s.minutesLeft) : std::string("null"));
        return j + "}\n";
    }
    if (!s.armed) return std::string("not armed (SET would ") + ActionName(s.shutdown) + ")\n";
    return std::string("armed: ") + ActionName(s.shutdown) + " at " + Two(s.hour) + ":" + Two(s.minute) + " (" +
           (s.countdown ? "countdown" : "clock time") + "), " + std::to_string(s.minutesLeft) +
           (s.minutesLeft == 1 ? " minute left\n" : " minutes left\n");
}

Reply Apply(CKalvorethDlg& dlg, const Command& c) {
    // (The status reads the clock itself, and is answered even during a wait of
    // the list run, when no tick may run.)
    if (c.kind == Kind::Status) return {0, FormatStatus(CurrentStatus(dlg), c.json)};
    // What the handlers below read of the minute is brought up to date first.
    dlg.BeforeEvent();
    switch (c.kind) {
    case Kind::Cancel:
        // 時間の指定 is offered only while armed; otherwise there is nothing to do.
        if (!dlg.m_bArmed) return {0, "not armed: nothing to cancel\n"};
        dlg.OnCommand(ID_SPECIFY_TIME);
        return {0, "cancelled: the power-off is off and the window is shown\n"};
    case Kind::In:
    case Kind::At: break;
    default: return {2, "not a command for the running program\n"};
    }

    // SET's menu with Ctrl held: the choice for this power-off only, not saved.
    if (c.action != Action::Keep) {
        dlg.m_bShutdownMode = c.action == Action::Shutdown ? 1 : 0;
        dlg.UpdateSetCaption(true);
    }
    // A new deadline gets its own prompts, as after 時間の指定 or +30m.
    dlg.m_bQuitPromptShown = 0;
    dlg.m_bExtendPromptShown = 0;

    const int preset = c.kind == Kind::In ? (c.minutes == 30 ? IDC_30M : c.minutes == 60 ? IDC_1H : c.minutes == 90 ? IDC_1H30M : 0) : 0;
    if (preset != 0) {
        // The countdown button of that length, which also selects the countdown radio.
        dlg.OnCommand(preset);
    } else {
        int hour = c.hour, minute = c.minute;
        if (c.kind == Kind::In) {
            const LocalTime end = dlg.Local(dlg.m_platform.Now() + Time{c.minutes} * 60);
            hour = end.hour;
            minute = end.minute;
        }
        dlg.OnCommand(IDC_SETTIME_RADIO);
        dlg.m_view.SetItemText(IDC_HOUR_EDIT, std::to_string(hour));
        dlg.m_view.SetItemText(IDC_MINUTE_EDIT, std::to_string(minute));
    }
    const Time requestedBefore = dlg.m_timePowerOffRequested;
    dlg.OnCommand(IDC_SET);
    if (dlg.m_timePowerOffRequested != requestedBefore)
        return {0, std::string("powering off now: ") + ActionName(dlg.m_bShutdownMode != 0) + " (confirmed in the window)\n"};
    const Status s = CurrentStatus(dlg);
    if (!s.armed) return {1, "not armed: the power-off now was declined in the window\n"};
    return {0, FormatStatus(s, false)};
}

std::string VersionText(const std::string& version) { return "kalvoreth " + version + "\n"; }

std::string HelpText(const std::string& program, const std::string& folder) {
    std::string s;
    s += "usage: " + program + " [--in DURATION | --at HH:MM] [--hibernate | --shutdown]\n";
    s += "       " + program + " --cancel | --status [--json] | --version | --help\n\n";
    s += "Kalvoreth, a tray utility: it switches the PC off at a time you choose and\n";
    s += "opens the entries of your link list. Without an option it starts (a second\n";
    s += "start of the same program file ends at once).\n\n";
    s += "The commands act on the running copy of this program file, as its window does;\n";
    s += "--in and --at start it first when it does not run:\n";
    s += "  --in DURATION   power off after DURATION: 90 (minutes), 45m, 2h, 1h30m;\n";
    s += "                  30m, 1h and 1h30m arm the countdown, other lengths the\n";
    s += "                  clock time now plus DURATION (to the minute)\n";
    s += "  --at HH:MM      power off at this clock time (in the current minute the\n";
    s += "                  window asks first)\n";
    s += "  --hibernate     with --in or --at: hibernate this time (as Ctrl on SET's menu)\n";
    s += "  --shutdown      with --in or --at: shut down this time\n";
    s += "  --cancel        cancel the power-off (時間の指定)\n";
    s += "  --status        whether it is armed, when, and what it will do\n";
    s += "  --json          with --status: one JSON object\n";
    s += "  --version       the version\n";
    s += "  --help          this text\n\n";
    s += "Exit status: 0 done, 1 not done (no copy runs, declined in the window),\n";
    s += "2 bad arguments.\n\n";
    s += "Files: the program keeps its settings (settings.txt) and its link list\n";
    s += "(link_path.txt) in its own folder:\n  " + folder + "\n";
    return s;
}

}  // namespace kal::remote
