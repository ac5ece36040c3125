/*
 * Formats a finished PlanReport, either as one JSON object or as tables; it computes no plan of
 * its own. PlanText puts together a heading, the run table, the rewrite section and the timed
 * table, while PlanJson writes its fields in a fixed order. Each part appends to one output
 * string. Text that comes from the list goes through AppendJsonString or AppendPrintable, because
 * it may hold control characters or bytes that are not UTF-8. The two halves of a report can be
 * refused separately, so each section tests its own overLimit.
 */
#include "PlanOutput.h"

#include <algorithm>
#include <cstdio>

#include "JsonText.h"

namespace kal::cli {

namespace {

const char* Bool(bool b) { return b ? "true" : "false"; }
const char* Flag(bool b) { return b ? "yes" : "-"; }

// `value` right-aligned in a column of `width`, then two spaces.
void Cell(std::string& out, const std::string& value, std::size_t width) {
    // A value wider than the column is written in full and pushes the rest of the row to the
    // right; nothing is cut.
    if (value.size() < width) out.append(width - value.size(), ' ');
    out += value;
    out += "  ";
}

// The column width that fits the header and every value.
template <class Rows, class Get>
std::size_t Width(const char* header, const Rows& rows, Get get) {
    // The header counts as well, so a column of short numbers is still as wide as its title.
    std::size_t w = std::string(header).size();
    for (const auto& r : rows) w = std::max(w, get(r).size());
    return w;
}

void RunTable(std::string& out, const PlanReport& r) {
    const auto& steps = r.run.steps;
    if (steps.empty()) {
        out += "  (nothing to open)\n";
        return;
    }
    auto line = [](const LinkStep& s) { return std::to_string(s.line); };
    auto wait = [](const LinkStep& s) { return std::to_string(s.wait); };
    // The same two lambdas measure the columns and fill the cells, so widths and contents cannot
    // drift apart. MAX and QUIT need no measuring, as Flag gives at most three characters.
    const std::size_t wl = Width("LINE", steps, line), ww = Width("WAIT", steps, wait);
    out += "  ";
    Cell(out, "LINE", wl);
    Cell(out, "WAIT", ww);
    Cell(out, "MAX", 3);
    Cell(out, "QUIT", 4);
    out += "TEXT\n";
    for (const LinkStep& s : steps) {
        out += "  ";
        Cell(out, line(s), wl);
        Cell(out, wait(s), ww);
        // The maximised mark is shown just for steps that open something; on a wheel or keyword
        // line it would mean nothing.
        Cell(out, Flag(s.launch && s.maximized), 3);
        Cell(out, Flag(s.quit), 4);
        if (s.launch) {
            AppendPrintable(out, s.text);
        } else {
            // A wheel or keyword line: only its wait (and quit) apply.
            out += "(no launch: ";
            // Step line numbers start at 1 and run.lines at 0, hence the minus one. The text of
            // such a step is not used; what the line itself says is shown instead.
            AppendPrintable(out, r.run.lines[static_cast<std::size_t>(s.line - 1)].Content());
            out += ')';
        }
        out += '\n';
    }
}

void RewriteSection(std::string& out, const PlanReport& r) {
    // This test has to come before the next one: rewritten is empty for a refused file too, and
    // the reader would otherwise be told that QUIT was the reason.
    if (r.run.overLimit) {
        out += "Not rewritten: the run refuses a file of more lines than it may hold.\n";
        return;
    }
    if (!r.rewritten) {
        out += "Not rewritten: the run ends the program (QUIT).\n";
        return;
    }
    out += "Rewritten file (lines marked * change):\n";
    const std::string& text = *r.rewritten;
    // Digits of the highest line number, so a file of 120 lines gives 3. The two added below
    // indent the column.
    const std::size_t width = std::to_string(r.run.lines.size()).size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < r.run.lines.size(); ++i) {
        // find gives npos when no CR LF follows, and min turns that into the end of the text, so a
        // last line without a line break is still shown.
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        const std::string_view now(text.data() + start, end - start);
        Cell(out, std::to_string(i + 1), width + 2);
        // Compares the new line with the raw bytes of the old one at the same index. The marks are
        // right only as long as the rewritten text keeps one line for each line of the plan, in
        // the same order.
        out += now == r.run.lines[i].raw ? "  " : "* ";
        AppendPrintable(out, now);
        out += '\n';
        // Steps over the two bytes of CR LF.
        start = end + 2;
    }
}

void TimedTable(std::string& out, const PlanReport& r) {
    const auto& entries = r.timed.entries;
    if (r.timed.overLimit) {
        out += "  (refused: more lines than the list may hold)\n";
        return;
    }
    if (entries.empty()) {
        out += "  (no timed lines)\n";
        return;
    }
    out += "  SECONDS  TIME      SEP  MAX  LINE\n";
    for (const TimedEntry& e : entries) {
        out += "  ";
        Cell(out, std::to_string(e.seconds), 7);
        // FormatTimeOfDay gives eight characters for a time of day, which is what the fixed header
        // above is spaced for; a change to either needs the other.
        out += FormatTimeOfDay(e.seconds);
        out += e.space ? "  ' '  " : "  '_'  ";
        Cell(out, Flag(e.wmax != 0), 3);
        AppendPrintable(out, e.line);
        if (e.commented) out += "  (commented out: opens nothing)";
        out += '\n';
    }
}

}  // namespace

// Takes seconds since midnight: 25509 becomes 07:05:09. The remainder by 100 keeps the hours to
// two digits, whatever number comes in.
std::string FormatTimeOfDay(int seconds) {
    char buf[16];
    // At most 8 characters: the buffer always holds them, so the count is of no use.
    (void)std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
    return buf;
}

std::string PlanJson(const PlanReport& r) {
    std::string out = "{\n  \"at\": \"" + FormatTimeOfDay(r.atSecond) + "\",\n  \"launches\": [";
    // The separator goes in front of each element: a bare line feed before the first, a comma and
    // line feed before the others. This leaves no comma after the last one, which JSON forbids.
    const char* sep = "\n";
    for (const LinkStep& s : r.run.steps) {
        out += sep;
        out += "    {\"line\": " + std::to_string(s.line) + ", \"text\": ";
        AppendJsonString(out, s.text);
        out += ", \"maximized\": ";
        out += Bool(s.maximized);
        out += ", \"wait\": " + std::to_string(s.wait) + ", \"quit\": " + Bool(s.quit) +
               ", \"launch\": " + Bool(s.launch) + "}";
        sep = ",\n";
    }
    // With no steps the bracket closes on the same line and gives [], otherwise it goes on a line
    // of its own.
    out += r.run.steps.empty() ? "],\n" : "\n  ],\n";
    out += "  \"wheel\": " + std::to_string(r.run.wheel) + ",\n";
    out += "  \"final_wait\": " + std::to_string(r.FinalWait()) + ",\n";
    out += "  \"rewritten\": ";
    // null is written without quotes, so a reader can tell "not rewritten" from a file rewritten
    // to nothing, which would be "".
    if (r.rewritten) AppendJsonString(out, *r.rewritten);
    else out += "null";
    out += ",\n  \"over_limit\": ";
    out += Bool(r.OverLimit());
    out += ",\n  \"timed\": [";
    sep = "\n";
    for (const TimedEntry& e : r.timed.entries) {
        out += sep;
        out += "    {\"seconds\": " + std::to_string(e.seconds) + ", \"line\": ";
        AppendJsonString(out, e.line);
        out += ", \"space\": ";
        out += Bool(e.space != 0);
        out += ", \"maximized\": ";
        out += Bool(e.wmax != 0);
        out += ", \"commented\": ";
        out += Bool(e.commented);
        out += "}";
        sep = ",\n";
    }
    out += r.timed.entries.empty() ? "],\n" : "\n  ],\n";
    out += "  \"close_target\": ";
    AppendJsonString(out, r.timed.closeTarget);
    out += "\n}\n";
    return out;
}

std::string PlanText(const PlanReport& r, const std::string& listPath) {
    std::string out = "List ";
    AppendPrintable(out, listPath);
    out += " at " + FormatTimeOfDay(r.atSecond) + "\n\nNext run";
    // A refused run has no steps worth showing, so the table and the closing wait are left out,
    // but the sections that follow are still printed.
    if (r.run.overLimit) {
        out += ": refused, the file has more lines than the run may hold.\n";
    } else {
        out += ":\n";
        RunTable(out, r);
        out += "  Then a wait of " + std::to_string(r.FinalWait()) + " s and a wheel event of " +
               std::to_string(r.run.wheel) + " notches";
        // The wait and the wheel event are printed even when the run quits first, with a note that
        // they are not reached.
        out += r.run.endsWithQuit ? " (not reached: the run ends with QUIT).\n" : ".\n";
    }
    out += '\n';
    RewriteSection(out, r);
    out += "\nTimed list, ordered for the rest of the day from " + FormatTimeOfDay(r.atSecond) + ":\n";
    TimedTable(out, r);
    out += "Program to close: ";
    if (r.timed.closeTarget.empty()) out += "(none)";
    else AppendPrintable(out, r.timed.closeTarget);
    out += '\n';
    return out;
}

}  // namespace kal::cli
