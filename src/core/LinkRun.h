// What a run of the list does, worked out from the file's bytes alone: the
// steps in order (waits, launches, the quit), the summed wheel notches, and
// the file as the run rewrites it with the schedules advanced.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LinkFormat.h"

namespace kal {

struct LinkStep {
    int line = 0;            // 1-based line number
    std::string text;        // what is opened (suffixes cut)
    bool maximized = false;
    int wait = 0;            // seconds to wait before the line
    bool quit = false;       // the program ends after the line
    bool launch = false;     // false: a wheel or keyword line (only its wait applies)
};

struct LinkPlan {
    bool overLimit = false;
    std::vector<linkfmt::RunLine> lines;
    std::vector<LinkStep> steps;  // at most 100 handled lines; stops after a quit
    int wheel = 0;                // summed notches of the wheel lines handled
    bool endsWithQuit = false;

    // The file as the run rewrites it.
    std::string Rewritten() const;
};

LinkPlan PlanLinkRun(std::string_view data);

}  // namespace kal
