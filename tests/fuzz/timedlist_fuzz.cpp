// The timed-list loader. Input: the time of day (4 bytes), the three wait
// settings (4 bytes each, any value), then the list. Properties:
//  - a list of more than 15,000 lines is refused, a shorter one is not;
//  - every entry is a whole line of the list with a valid time, and every
//    timed line that is not a CLOSE keyword is an entry;
//  - the entries come in the order of the rest of the day: those after now
//    first, each part by time, launches before wheel lines at the same time;
//  - the waits are the settings' or come from keyword lines (0..999), the
//    maximise position is in thousandths, the close target is a CLOSE line's;
//  - the same load twice gives the same list.
#include <algorithm>

#include "FuzzSupport.h"
#include "LinkFormat.h"
#include "TimedList.h"

using namespace kal;
using namespace kal::linkfmt;

namespace {

void CheckWait(int value, int fromSettings) { KAL_CHECK(value == fromSettings || (value >= 0 && value <= 999)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzz::Input in(bytes, size);
    const int now = static_cast<int>(in.U32() % 86400);
    const auto startup = static_cast<std::int32_t>(in.U32());
    const auto resume = static_cast<std::int32_t>(in.U32());
    const auto normal = static_cast<std::int32_t>(in.U32());
    const std::string data = in.Rest();
    const WheelWaits fromSettings = WheelWaits::FromSettings(startup, resume, normal);

    TimedLoad load;
    load.waits = fromSettings;
    LoadTimed(data, now, fromSettings, load);

    std::vector<std::string> lines = fuzz::ListLines(data);
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // a final line end adds no line here
    if (load.overLimit) {
        KAL_CHECK(lines.size() > static_cast<std::size_t>(kMaxLines));
        return 0;
    }
    KAL_CHECK(lines.size() <= static_cast<std::size_t>(kMaxLines));

    std::vector<std::string_view> all(lines.begin(), lines.end());
    std::sort(all.begin(), all.end());
    auto isLine = [&all](std::string_view l) { return std::binary_search(all.begin(), all.end(), l); };
    std::vector<std::string_view> expected;
    for (const std::string& l : lines)
        if (IsTimed(l) && !IsCloseLine(l)) expected.push_back(l);
    std::vector<std::string_view> got;
    bool afterNow = true;
    const TimedEntry* prev = nullptr;
    for (const TimedEntry& e : load.entries) {
        KAL_CHECK(isLine(e.line));
        KAL_CHECK(e.seconds >= 0 && e.seconds < 86400 && e.seconds == TimeSuffixSeconds(e.line));
        KAL_CHECK(e.space == (e.line[e.line.size() - 9] == ' ' ? 1 : 0));
        KAL_CHECK(e.wmax == 0 || e.wmax == 1);
        if (!IsCloseLine(e.line)) got.push_back(e.line);
        else KAL_CHECK(e.line.size() >= 15);
        // Order: after now, then the rest; by time; launches before wheel lines.
        if (e.seconds <= now) afterNow = false;
        else KAL_CHECK(afterNow);
        if (prev && (prev->seconds > now) == (e.seconds > now)) {
            KAL_CHECK(prev->seconds <= e.seconds);
            if (prev->seconds == e.seconds)
                KAL_CHECK(!IsWheelLine(prev->line, true, false) || IsWheelLine(e.line, true, false));
        }
        prev = &e;
    }
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    KAL_CHECK(got == expected);

    const WheelWaits& w = load.waits;
    CheckWait(w.startupSec, fromSettings.startupSec);
    CheckWait(w.startupSleep, fromSettings.startupSleep);
    CheckWait(w.resumeSec, fromSettings.resumeSec);
    CheckWait(w.resumeSleep, fromSettings.resumeSleep);
    CheckWait(w.normalSec, fromSettings.normalSec);
    if (load.wmaxPosGiven) KAL_CHECK(load.wmaxPos.x >= 0 && load.wmaxPos.x <= 999 && load.wmaxPos.y >= 0 && load.wmaxPos.y <= 999);
    if (!load.closeTarget.empty()) KAL_CHECK(isLine("CLOSE " + load.closeTarget));

    TimedLoad again;
    again.waits = fromSettings;
    LoadTimed(data, now, fromSettings, again);
    KAL_CHECK(again.entries.size() == load.entries.size());
    for (std::size_t i = 0; i < again.entries.size(); ++i) KAL_CHECK(again.entries[i].line == load.entries[i].line);
    KAL_CHECK(again.waits == load.waits && again.closeTarget == load.closeTarget);
    return 0;
}
