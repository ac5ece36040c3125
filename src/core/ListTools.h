// The two editors of link_path.txt: adding or removing the comment mark "//"
// on a range of lines, and sliding the times of timed lines. Shared by the
// dialogs and the command line. Files and lines of any size are processed whole.
#pragma once

#include <string>
#include <string_view>

namespace kal::listtools {

inline constexpr const char* kInvalidValue = "適切な値を入力してください";

// ---- comment toggling ----
struct CommentRange {
    int from = 1;
    int to = 15000;
};
// The texts of the two line-number fields; an empty last-line field stands for 15000.
bool ValidateRange(const std::string& fromText, const std::string& toText, CommentRange& range);
// mode 0 adds "//", mode 1 removes it; `inner` places it after the line's marker characters.
std::string ToggleComments(std::string_view data, const CommentRange& range, int mode, bool inner);

// ---- time slide ----
struct Slide {
    int start = 0;  // seconds of day
    int end = 0;
    int width = 0;  // -86399..86399
};
// The six clock fields (hour, minute, second of start and end) and the width field, as typed.
bool ValidateSlide(const std::string& startHour, const std::string& startMinute, const std::string& startSecond,
                   const std::string& endHour, const std::string& endMinute, const std::string& endSecond,
                   const std::string& widthText, Slide& slide);
std::string SlideTimes(std::string_view data, const Slide& slide);

// ---- shared field rules ----
// Non-empty, ASCII digits only (leading zeros allowed); the value saturates above 10^8.
bool DigitField(const std::string& text, int& value);
// An hour 0..23 and a minute 0..59, both digit fields.
bool ValidateTime(const std::string& hourText, const std::string& minuteText, int& hour, int& minute);
// The hour after a minute spin step from `pos` by `delta`: the minute carries into the hour.
int CarryHour(int hour, int pos, int delta);

}  // namespace kal::listtools
