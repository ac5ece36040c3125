// The two forms of the plan report: one JSON object, or tables for a terminal.
#pragma once

#include <string>

#include "PlanReport.h"

namespace kal::cli {

std::string FormatTimeOfDay(int seconds);  // hh:mm:ss
std::string PlanJson(const PlanReport& report);
std::string PlanText(const PlanReport& report, const std::string& listPath);

}  // namespace kal::cli
