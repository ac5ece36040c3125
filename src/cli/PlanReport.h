// What the next list run and the timed list would be, worked out by the
// program's own engines from the list bytes, the wait settings and a time of day.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "LinkRun.h"
#include "TimedList.h"

namespace kal::cli {

struct PlanReport {
    int atSecond = 0;                      // the time of day the timed list is ordered for
    LinkPlan run;                          // the list run's steps and wheel notches
    TimedLoad timed;                       // the timed list and the waits it leaves
    std::optional<std::string> rewritten;  // the file after the run; none when the run does not rewrite it

    // The run refuses the file, or the timed-list loader does, for having too many lines.
    bool OverLimit() const { return run.overLimit || timed.overLimit; }
    // Seconds the run waits after its last line, before its wheel event.
    int FinalWait() const { return timed.waits.normalSec; }
};

// The wait settings as the program holds them after reading settings.txt;
// zeros for fields the file does not reach or when there is no file.
WheelWaits ReadWaitSettings(const std::string& settingsPath);

// settings.txt in the same folder as the list file.
std::string SettingsPathBeside(const std::string& listPath);

// The program starts with the waits derived from its settings and no close
// target, which is what a load at start sees.
PlanReport BuildPlanReport(std::string_view data, const WheelWaits& fromSettings, int atSecond);

}  // namespace kal::cli
