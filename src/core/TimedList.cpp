/*
 * Sorts the lines of the list into keyword lines, which change the waits, the maximise state or
 * the close target, and timed entries, which are collected. Each line goes to the first shape it
 * matches, so the order of the tests matters. The collected entries then pass through three stable
 * steps, each relying on the order the one before it left.
 */
#include "TimedList.h"

#include <algorithm>

#include "LinkFormat.h"

namespace kal {

using namespace linkfmt;

void LoadTimed(std::string_view data, int nowSecond, const WheelWaits& fromSettings, TimedLoad& load) {
    bool over = false;
    // Too many lines end the load before the waits, the entries or the close target are touched.
    const auto lines = SplitLinesForTimed(data, over);
    if (over) {
        load.overLimit = true;
        return;
    }
    // Stays set from a WMAX line to the next WDEF line, or to the end of the list if none follows.
    bool block = false;
    bool keywordSeen = false;
    WheelWaits& w = load.waits;
    std::vector<TimedEntry> entries;
    for (std::string_view line : lines) {
        if (IsWaitPair(line, 'S')) {
            w.startupSec = DigitsValue(line.substr(1, 3));
            // Only an eight-character line carries the second group of three digits; otherwise the
            // sleep part becomes 0.
            w.startupSleep = line.size() == 8 ? DigitsValue(line.substr(5, 3)) : 0;
            keywordSeen = true;
        } else if (IsWaitPair(line, 'H')) {
            w.resumeSec = DigitsValue(line.substr(1, 3));
            w.resumeSleep = line.size() == 8 ? DigitsValue(line.substr(5, 3)) : 0;
            keywordSeen = true;
        } else if (IsNormalWait(line)) {
            w.normalSec = DigitsValue(line.substr(1, 3));
            keywordSeen = true;
        } else if (bool pos = false; IsWmax(line, &pos)) {
            block = true;
            if (pos) {
                load.wmaxPosGiven = true;
                load.wmaxPos = {DigitsValue(line.substr(5, 3)), DigitsValue(line.substr(9, 3))};
            }
        } else if (IsWdef(line)) {
            block = false;
        } else if (IsCloseLine(line) && !(line.size() >= 15 && HasTimeShape(line))) {
            // A later CLOSE line replaces an earlier one. A line of 15 or more characters with a
            // time shape is tested as a timed entry instead.
            load.closeTarget = std::string(line.substr(6));
        } else if (const int seconds = TimeSuffixSeconds(line); seconds >= 0) {
            entries.push_back({seconds, line[line.size() - 9] == ' ' ? 1 : 0, block ? 1 : 0, std::string(line),
                               StartsWith(line, "//")});
        }
        // The settings apply until the first keyword line; after it only keyword lines change the
        // waits. If that is the very first line, the waits it does not name keep their values from
        // entry.
        if (!keywordSeen) w = fromSettings;
    }

    // Launches before wheel events at the same second, then by time, then rotated
    // so that the first entry is the first one after now.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const TimedEntry& e) { return !IsWheelLine(e.line, true, false); });
    // Must be stable: at equal seconds it keeps the launches ahead of the wheel lines.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TimedEntry& a, const TimedEntry& b) { return a.seconds < b.seconds; });
    // An entry due exactly now counts as past. With now at 36000, the seconds 32400, 36000, 39600
    // become 39600, 32400, 36000.
    std::stable_partition(entries.begin(), entries.end(),
                          [nowSecond](const TimedEntry& e) { return e.seconds > nowSecond; });
    load.entries = std::move(entries);
}

}  // namespace kal
