// The list run's parse and rewrite. Properties:
//  - the run sees the lines of the file (CR LF, LF and a lone CR end a line);
//  - its rewrite writes every line back byte for byte, except that an untimed
//    line with mark 0 or 2 has its schedule advanced: one prefix character is
//    deleted (no repeat marker) or moved to the front (repeat marker), and the
//    rest of the line stays;
//  - lines are joined with CR LF and none is lost or joined to another;
//  - run again on its own output, a line the run must not change stays as it
//    is, and a line without repeat marker settles after at most as many runs
//    as it has prefix characters;
//  - the steps are at most 100 handled lines and open text of their own line.
#include <algorithm>

#include "FuzzSupport.h"
#include "LinkFormat.h"
#include "LinkRun.h"

using namespace kal;
using namespace kal::linkfmt;

namespace {

bool Changeable(const RunLine& l) {
    return !l.timed && (l.runMark == RUNMARK_RUN_ADVANCE || l.runMark == RUNMARK_SKIP_ADVANCE);
}

void CheckAdvanced(const RunLine& before, const std::string& after) {
    const std::string& raw = before.raw;
    KAL_CHECK(before.hasContent && before.contentStart > 0);
    // The content is untouched.
    KAL_CHECK(after.size() >= raw.size() - before.contentStart);
    KAL_CHECK(std::string_view(after).substr(after.size() - (raw.size() - before.contentStart)) == before.Content());
    const std::string_view headBefore = std::string_view(raw).substr(0, before.contentStart);
    const std::string_view headAfter = std::string_view(after).substr(0, after.size() - before.Content().size());
    if (raw[0] == '+') {
        // Repeat marker: the same characters in another order, the marker first.
        KAL_CHECK(headAfter.size() == headBefore.size() && headAfter[0] == '+');
        std::string a(headBefore), b(headAfter);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        KAL_CHECK(a == b);
    } else {
        // One prefix character less, the others in their order.
        KAL_CHECK(headAfter.size() + 1 == headBefore.size());
        std::size_t diff = 0;
        while (diff < headAfter.size() && headAfter[diff] == headBefore[diff]) ++diff;
        KAL_CHECK(IsPrefixChar(headBefore[diff]));
        KAL_CHECK(headBefore.substr(diff + 1) == headAfter.substr(diff));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    const LinkPlan plan = PlanLinkRun(data);
    const std::vector<std::string> ref = fuzz::ListLines(data);
    if (plan.overLimit) {
        KAL_CHECK(ref.size() > static_cast<std::size_t>(kMaxLines));
        KAL_CHECK(plan.steps.empty());
        return 0;
    }
    KAL_CHECK(plan.lines.size() <= static_cast<std::size_t>(kMaxLines));
    KAL_CHECK(plan.lines.size() == ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i) KAL_CHECK(plan.lines[i].raw == ref[i]);

    // The steps.
    KAL_CHECK(plan.steps.size() <= static_cast<std::size_t>(kMaxLaunches));
    int lastLine = 0;
    for (const LinkStep& s : plan.steps) {
        KAL_CHECK(s.line > lastLine && s.line <= static_cast<int>(plan.lines.size()));
        lastLine = s.line;
        const RunLine& l = plan.lines[static_cast<std::size_t>(s.line - 1)];
        KAL_CHECK(l.hasContent && !l.timed);
        KAL_CHECK(l.runMark == RUNMARK_RUN_ADVANCE || l.runMark == RUNMARK_RUN);
        KAL_CHECK(s.wait >= 0 && s.wait <= 999);
        KAL_CHECK(s.launch || s.text.empty());
        KAL_CHECK(!s.launch || l.Content().starts_with(s.text));
        KAL_CHECK(!s.quit || &s == &plan.steps.back());
    }
    KAL_CHECK(plan.endsWithQuit == (!plan.steps.empty() && plan.steps.back().quit));
    KAL_CHECK(plan.wheel >= -999 * kMaxLaunches && plan.wheel <= 999 * kMaxLaunches);

    // The rewrite.
    std::string out = plan.Rewritten();
    std::vector<std::string> outLines = fuzz::CrLfLines(out);
    KAL_CHECK(outLines.size() == plan.lines.size());
    std::size_t longestHead = 0;
    for (std::size_t i = 0; i < outLines.size(); ++i) {
        const RunLine& l = plan.lines[i];
        KAL_CHECK(outLines[i].find_first_of("\r\n") == std::string::npos);
        if (Changeable(l)) CheckAdvanced(l, outLines[i]);
        else KAL_CHECK(outLines[i] == l.raw);
        longestHead = std::max(longestHead, l.hasContent ? l.contentStart : l.raw.size());
    }

    // Runs on the run's own output.
    if (longestHead > 16 || plan.lines.size() > 500) return 0;
    std::vector<LinkPlan> runs;
    runs.push_back(PlanLinkRun(out));
    for (std::size_t k = 0; k <= longestHead; ++k) {
        const LinkPlan& prev = runs.back();
        KAL_CHECK(!prev.overLimit && prev.lines.size() == plan.lines.size());
        for (std::size_t i = 0; i < prev.lines.size(); ++i) {
            const RunLine& first = plan.lines[i];
            const RunLine& now = prev.lines[i];
            if (!Changeable(first)) {
                KAL_CHECK(now.raw == first.raw && now.runMark == first.runMark && now.timed == first.timed);
            }
        }
        runs.push_back(PlanLinkRun(prev.Rewritten()));
    }
    const LinkPlan& settled = runs[runs.size() - 2];
    const LinkPlan& again = runs.back();
    for (std::size_t i = 0; i < settled.lines.size(); ++i) {
        const RunLine& l = settled.lines[i];
        if (l.raw.empty() || l.raw[0] != '+') KAL_CHECK(again.lines[i].raw == l.raw);
    }
    return 0;
}
