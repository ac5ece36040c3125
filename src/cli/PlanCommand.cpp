/*
 * Runs the plan command: it parses the options, reads the list file, has BuildPlanReport work out
 * the report and prints it as JSON or as tables. Nothing is written to disk on this path.
 * Arguments are parsed completely before the file is read, so a bad option ends in a UsageError
 * even when the file does not exist. The time of day travels as seconds since midnight, taken from
 * --at or from the local clock.
 */
#include "PlanCommand.h"

#include <ctime>

#include "FileBytes.h"
#include "LinkFormat.h"
#include "PlanOutput.h"
#include "PlanReport.h"

namespace kal::cli {

namespace {

int CurrentSecondOfDay() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // When the local time cannot be worked out, the plan is made for midnight.
    if (!local) return 0;
    return local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
}

CommandResult RunPlan(const GlobalOptions& global, std::span<const std::string_view> args) {
    // An optional rather than a plain 0, because --at 00:00:00 is a valid request and must not be
    // taken for "use the clock".
    std::optional<int> at;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--at" || a.starts_with("--at=")) {
            // Both spellings end in the same value and the same check. If --at is given more than
            // once, the last one counts, but each of them must be valid.
            std::string_view value;
            if (a == "--at") {
                if (i + 1 >= args.size()) throw UsageError("--at needs a time HH:MM:SS");
                // The increment consumes the time as well, so that the loop does not meet it again
                // as an unknown argument.
                value = args[++i];
            } else {
                // 5 is the length of "--at=". Nothing after the sign gives an empty value, which
                // ParseTimeOfDay turns down.
                value = a.substr(5);
            }
            at = ParseTimeOfDay(value);
            if (!at) throw UsageError("--at wants a time HH:MM:SS, not '" + std::string(value) + "'");
        } else {
            throw UsageError("plan: unknown argument '" + std::string(a) + "'");
        }
    }

    CommandResult result;
    std::string data;
    if (!ReadFileBytes(global.file, data)) {
        result.err = ListFileError(global.file, false);
        result.status = 1;
        return result;
    }
    // The settings file is looked for beside the list file, not in the current folder, so --file
    // moves both.
    const PlanReport report =
        BuildPlanReport(data, ReadWaitSettings(SettingsPathBeside(global.file)), at ? *at : CurrentSecondOfDay());
    result.out = json ? PlanJson(report) : PlanText(report, global.file);
    // Too many lines is a failure that still has a report: out stays filled, and the message and
    // status 1 are added to it. Scripts that read the JSON therefore get an object in this case as
    // well.
    if (report.OverLimit()) {
        result.err = std::string(linkfmt::kTooManyLines) + "\n";
        result.status = 1;
    }
    return result;
}

}  // namespace

// Accepts exactly eight characters, so "7:05:09" is refused and "07:05:09" gives 7 * 3600 + 5 * 60
// + 9 = 25509. Results lie between 0 and 86399.
std::optional<int> ParseTimeOfDay(std::string_view t) {
    // Reads two digits at a fixed position, or gives -1, which the range checks below catch. It
    // does no bounds check of its own, so it may be called only after the length has been tested.
    auto two = [t](std::size_t at) -> int {
        if (!linkfmt::IsDigit(t[at]) || !linkfmt::IsDigit(t[at + 1])) return -1;
        return (t[at] - '0') * 10 + (t[at + 1] - '0');
    };
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return std::nullopt;
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

const Command kPlanCommand = {
    "plan",
    "[--at HH:MM:SS] [--json]",
    "show what the next list run would do, and the timed list",
    R"(Reads the list file and shows, without launching or writing anything:
  - the next list run, step by step: line number, text opened, maximised,
    seconds waited before the line, and whether the program ends after it;
  - the summed wheel notches and the wait before the wheel event;
  - the file as the run would rewrite it, or that it would not be rewritten
    (a run that ends with QUIT does not rewrite the file);
  - the timed list as it would be loaded at that time of day, in order;
  - the program to close.
The wait settings come from settings.txt in the list file's folder (zeros
when there is none).

Options:
  --at HH:MM:SS  the time of day for the timed list (default: now, local time)
  --json         one JSON object instead of tables

JSON fields:
  at            the time of day used, "HH:MM:SS"
  launches      the run's steps in order: {line, text, maximized, wait, quit,
                launch}. A wheel or keyword line that carries a wait or QUIT
                suffix is a step too, with "launch": false and "text": "":
                nothing is opened there, only its wait (and quit) apply.
  wheel         summed wheel notches (negative: downwards; 120 per notch);
                the run sends no wheel event when it ends with QUIT
  final_wait    seconds the run waits before its wheel event
  rewritten     the file after the run, or null when it is not rewritten
  over_limit    the file has more lines than the program accepts
  timed         [{seconds, line, space, maximized, commented}] ordered for
                the rest of the day; "space" is false for the '_' separator;
                "commented" is true for a line whose text starts with "//":
                it keeps its place and opens nothing
  close_target  the program to close ("" for none)
Strings are the list's bytes: valid UTF-8 passes through; any other byte (a
list saved in Shift-JIS, say) is written as \u00XX with the byte's value.
In the tables, control characters and such bytes are shown as \xNN.

Exit status: 0 done; 1 the list file cannot be read, or it has more than
15,000 lines (the message goes to stderr; the report is still printed, with
the refused part empty and "over_limit": true); 2 bad arguments.)",
    RunPlan,
};

}  // namespace kal::cli
