/*
 * Implements the two commands that edit the list file, and the message text for list files that
 * cannot be read or written. Both commands work in the same order: arguments are split and
 * counted, listtools checks the values, and after that Rewrite reads the file, passes its bytes
 * through one function and puts the result back. The order means that bad arguments leave the file
 * untouched. A wrong shape of arguments throws UsageError, while values that listtools turns down
 * come back through Refused as a normal result. File errors give status 1.
 */
#include "EditCommands.h"

#include <functional>
#include <vector>

#include "FileBytes.h"
#include "LinkFormat.h"
#include "ListTools.h"

namespace kal::cli {

namespace {

// Status 2 is returned rather than thrown, so the user sees just the message and not the usage
// lines that main() adds for a UsageError.
CommandResult Refused() { return {"", std::string(listtools::kInvalidValue) + "\n", 2}; }

// Reads the list, transforms it and writes it back whole (never a partial file).
CommandResult Rewrite(const GlobalOptions& global, const std::function<std::string(std::string_view)>& transform) {
    // The whole file is held in memory. transform sees a view into this string, so the string has
    // to live until ReplaceFileBytes has been given the new text.
    std::string data;
    // ListFileError asks LastFileFault() for the cause, so it has to be called straight after the
    // failing call, before another file operation. The bool picks the wording for reading or for
    // rewriting.
    if (!ReadFileBytes(global.file, data)) return {"", ListFileError(global.file, false), 1};
    if (!ReplaceFileBytes(global.file, transform(data))) return {"", ListFileError(global.file, true), 1};
    return {};
}

CommandResult RunComment(const GlobalOptions& global, std::span<const std::string_view> args) {
    // -1 means that neither option has been seen; 0 is add and 1 is remove, and that number is
    // handed on to ToggleComments.
    int mode = -1;
    bool inner = false;
    std::vector<std::string> numbers;
    for (std::string_view a : args) {
        if (a == "--add" || a == "--remove") {
            const int m = a == "--add" ? 0 : 1;
            // Giving the same option twice is accepted; an error needs both kinds, because mode
            // then holds the other number.
            if (mode != -1 && mode != m) throw UsageError("comment: --add and --remove exclude each other");
            mode = m;
        } else if (a == "--inner") {
            inner = true;
        } else if (a.starts_with("--")) {
            throw UsageError("comment: unknown option '" + std::string(a) + "'");
        } else {
            // Whatever does not start with "--" lands here, so "-5" or "abc" counts as a line
            // number and is left for ValidateRange to judge.
            numbers.emplace_back(a);
        }
    }
    if (mode == -1) throw UsageError("comment: say --add or --remove");
    if (numbers.empty() || numbers.size() > 2) throw UsageError("comment: give FROM and, if you like, TO");
    listtools::CommentRange range;
    // A missing TO is passed on as an empty string, so the default for it is applied in
    // ValidateRange and not here.
    if (!listtools::ValidateRange(numbers[0], numbers.size() > 1 ? numbers[1] : "", range)) return Refused();
    return Rewrite(global, [&](std::string_view d) { return listtools::ToggleComments(d, range, mode, inner); });
}

// "HH:MM:SS" into its three fields as typed; false unless there are exactly three.
bool SplitClock(std::string_view t, std::string (&parts)[3]) {
    // Each round cuts one field off the front of t. Fields may come out empty: "::" splits into
    // three empty strings and returns true, so judging the digits is left to ValidateSlide.
    for (int i = 0; i < 3; ++i) {
        const std::size_t colon = t.find(':');
        // The first two fields must be followed by a colon and the third must not. "12:30" fails
        // at i = 1, where no colon is left, and "1:2:3:4" fails at i = 2, where one still is.
        if ((i < 2) != (colon != std::string_view::npos)) return false;
        parts[i] = std::string(t.substr(0, colon));
        t = i < 2 ? t.substr(colon + 1) : std::string_view();
    }
    return true;
}

CommandResult RunSlide(const GlobalOptions& global, std::span<const std::string_view> args) {
    if (args.size() != 3) throw UsageError("slide: give START END WIDTH");
    std::string start[3], end[3];
    listtools::Slide slide;
    // The order of the || matters: ValidateSlide runs when both clocks have been split, so it does
    // not see half-filled arrays.
    if (!SplitClock(args[0], start) || !SplitClock(args[1], end) ||
        !listtools::ValidateSlide(start[0], start[1], start[2], end[0], end[1], end[2], std::string(args[2]), slide))
        return Refused();
    return Rewrite(global, [&](std::string_view d) { return listtools::SlideTimes(d, slide); });
}

}  // namespace

// Builds two lines, the program's own text and then name, path and cause. The cause is read from
// LastFileFault(), not from a parameter, so the result depends on the file call made just before.
std::string ListFileError(const std::string& path, bool rewriting) {
    const char* why = "it cannot be read";
    switch (LastFileFault()) {
    case FileFault::Missing:
        why = "no such file";
        break;
    case FileFault::NotRegular:
        why = "not a regular file (a folder, a pipe or a device)";
        break;
    case FileFault::Denied:
        why = rewriting ? "not writable (the file is read-only, or you may not write it)" : "permission denied";
        break;
    case FileFault::NoSpace:
        why = "the disk is full";
        break;
    case FileFault::None:
    case FileFault::Failed:
        why = rewriting ? "it could not be written" : "it could not be read";
        break;
    }
    std::string text = std::string(linkfmt::kOpenFailed) + "\n" + kProgramName + ": " + path + ": " + why;
    if (rewriting) text += "; the list was left as it was";
    return text + "\n";
}

const Command kCommentCommand = {
    "comment",
    "(--add|--remove) [--inner] FROM [TO]",
    "add \"//\" to lines FROM..TO of the list, or remove it",
    R"(Adds the comment mark "//" in front of lines FROM to TO (1 to 15000; TO
defaults to 15000), or removes it. With --inner the mark goes after the
line's leading + * / - characters, and --remove takes out the first "//"
standing before other text. Lines are counted by line feeds. The list is
rewritten whole (never left half-written) and not opened.
Invalid numbers: "適切な値を入力してください", exit status 2, nothing changed.
The list cannot be read or written: "link_path.txtが開けません" and a line
telling why, exit status 1; the list is left as it was.)",
    RunComment,
};

const Command kSlideCommand = {
    "slide",
    "START END WIDTH",
    "move the times of the timed lines between START and END by WIDTH seconds",
    R"(Adds WIDTH seconds (-86399 to 86399) to the time at the end of every line
whose time lies from START to END (HH:MM:SS, both included; the window may
run across midnight). Times wrap round the day. Every line break is written
as CR LF. The list is rewritten whole and not opened.
Invalid values: "適切な値を入力してください", exit status 2, nothing changed.
The list cannot be read or written: "link_path.txtが開けません" and a line
telling why, exit status 1; the list is left as it was.)",
    RunSlide,
};

}  // namespace kal::cli
