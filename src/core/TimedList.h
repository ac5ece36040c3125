// Building the timed list from the bytes of link_path.txt: the timed lines,
// the keyword lines that set the waits, the maximise position and the close
// target, ordered for the rest of the day.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Types.h"

namespace kal {

struct TimedEntry {
    int seconds = 0;   // seconds of day
    int space = 0;     // 1: time written after a space, 0: after '_'
    int wmax = 0;      // inside a WMAX..WDEF block
    std::string line;  // the whole stored line
    // The entry's text starts with "//": a commented-out entry keeps its place in
    // the order and opens nothing.
    bool commented = false;
};

// The five wheel waits; the three settings they are derived from.
struct WheelWaits {
    int startupSec = 0, startupSleep = 0, resumeSec = 0, resumeSleep = 0, normalSec = 0;
    static WheelWaits FromSettings(int startupSetting, int resumeSetting, int normalSetting) {
        return {startupSetting / 1000, startupSetting % 1000, resumeSetting / 1000, resumeSetting % 1000,
                normalSetting};
    }
    bool operator==(const WheelWaits&) const = default;
};

struct TimedLoad {
    bool overLimit = false;          // more lines than the list may hold: nothing else is valid
    std::vector<TimedEntry> entries; // ordered: launches before wheel lines, by time, rotated to `nowSecond`
    WheelWaits waits;                // in: the values before the load; out: after it
    bool wmaxPosGiven = false;
    Point wmaxPos;
    std::string closeTarget;         // in: the current target; out: the last CLOSE line's, if any
};

// `load.waits` and `load.closeTarget` hold the current values on entry.
void LoadTimed(std::string_view data, int nowSecond, const WheelWaits& fromSettings, TimedLoad& load);

}  // namespace kal
