/*
 * Works out a whole run before anything is carried out, and touches neither files nor windows.
 * PlanLinkRun parses every line first, then walks the runnable ones, cutting wait and quit
 * suffixes and sorting them into launches, wheel notches and keywords. The parsed lines stay in
 * the plan, so Rewritten can later build the new file from the same snapshot.
 */
#include "LinkRun.h"

namespace kal {

using namespace linkfmt;

namespace {

// Looks for a space and three digits that end `at` bytes before the end: with 5 it finds the 005
// in "app 005 QUIT".
bool EndsWithDigits3(std::string_view t, std::size_t at) {
    return t.size() >= at + 4 && t[t.size() - at - 4] == ' ' && IsDigits(t.substr(t.size() - at - 3, 3));
}

// Keyword lines that the run passes over (their wait suffix aside).
bool IsRunKeyword(std::string_view c) {
    return IsWmax(c) || IsWdef(c) || IsWaitPair(c, 'S') || IsWaitPair(c, 'H') || IsNormalWait(c) || IsCloseLine(c);
}

}  // namespace

LinkPlan PlanLinkRun(std::string_view data) {
    LinkPlan plan;
    bool over = false;
    std::vector<std::string> raw = SplitRunLines(data, over);
    if (over) {
        plan.overLimit = true;
        return plan;
    }
    bool block = false;
    plan.lines.reserve(raw.size());
    for (auto& r : raw) plan.lines.push_back(ParseRunLine(std::move(r), block));

    int handled = 0;
    // Wheel and keyword lines count towards the limit of 100 too. Lines after the stop are not
    // run, but they were parsed above, so Rewritten still advances them.
    for (std::size_t i = 0; i < plan.lines.size() && handled < kMaxLaunches; ++i) {
        const RunLine& l = plan.lines[i];
        if (!l.hasContent || l.timed || (l.runMark != RUNMARK_RUN_ADVANCE && l.runMark != RUNMARK_RUN)) continue;
        LinkStep step;
        step.line = static_cast<int>(i) + 1;
        const std::string_view content = l.Content();
        std::string_view t = content;
        // The longest suffix is tried first; cutting " QUIT" alone would leave the wait in the
        // text.
        if (t.size() >= 9 && t.substr(t.size() - 5) == " QUIT" && EndsWithDigits3(t, 5)) {
            step.quit = true;
            step.wait = DigitsValue(t.substr(t.size() - 8, 3));
            t.remove_suffix(9);
        } else if (EndsWithDigits3(t, 0) && !(t.size() == 8 && (IsWaitPair(t, 'S') || IsWaitPair(t, 'H'))) &&
                   !(t.size() == 12 && IsWmax(t))) {
            // The last digits of "S012 034" and "WMAX 500 500" belong to the keyword, which is why
            // those forms are kept out of this branch.
            step.wait = DigitsValue(t.substr(t.size() - 3));
            t.remove_suffix(4);
        } else if (t.size() >= 5 && t.substr(t.size() - 5) == " QUIT") {
            step.quit = true;
            t.remove_suffix(5);
        }
        // Tested after the cut, so "W003d 005" waits 5 seconds and adds -3 notches.
        if (IsWheelLine(t, false, true)) {
            plan.wheel += GetWheelNotches(t);
        } else if (!IsRunKeyword(content)) {
            step.launch = true;
            step.text = std::string(t);
            step.maximized = l.block;
        }
        if (step.launch || step.wait || step.quit) plan.steps.push_back(std::move(step));
        ++handled;
        if (plan.steps.size() && plan.steps.back().quit) {
            plan.endsWithQuit = true;
            break;
        }
    }
    return plan;
}

std::string LinkPlan::Rewritten() const {
    std::size_t size = 0;
    for (const RunLine& l : lines) size += l.raw.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RunLine& l = lines[i];
        if (i) out += "\r\n";
        // Timed lines and marks 1, 3 and none go back unchanged.
        const bool advance = !l.timed && (l.runMark == RUNMARK_RUN_ADVANCE || l.runMark == RUNMARK_SKIP_ADVANCE);
        if (advance) out += AdvanceSchedule(l);
        else out += l.raw;
    }
    return out;
}

}  // namespace kal
