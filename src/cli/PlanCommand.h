// `plan`: what the next list run would do and the timed list at a time of day.
#pragma once

#include <optional>
#include <string_view>

#include "Command.h"

namespace kal::cli {

extern const Command kPlanCommand;

// Seconds of day of an exact "HH:MM:SS" (00-23, 00-59, 00-59), or none.
std::optional<int> ParseTimeOfDay(std::string_view text);

}  // namespace kal::cli
