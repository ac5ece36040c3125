/*
 * Checks the text fields of the two list dialogs and applies their edits to the bytes of the list.
 * The Validate functions come first and fill a range or slide only when every field passes; the
 * transforms rely on that and don't check again. Each transform takes the whole file and returns
 * the whole new one, leaving reading and writing to the caller. Commenting keeps each line break
 * as it was, while sliding times joins the lines with CR LF.
 */
#include "ListTools.h"

#include <algorithm>
#include <vector>

#include "LinkFormat.h"

namespace kal::listtools {

namespace {
bool IsMarker(char c) { return c == '+' || c == '*' || c == '/' || c == '-'; }
}  // namespace

// Signs, blanks and empty text fail and leave the value alone. An overlong number saturates high,
// so the range tests of the callers still refuse it.
bool DigitField(const std::string& text, int& value) {
    if (!linkfmt::IsDigits(text)) return false;
    value = linkfmt::DigitsValue(text);
    return true;
}

// The outputs may already be overwritten when this returns false.
bool ValidateTime(const std::string& hourText, const std::string& minuteText, int& hour, int& minute) {
    return DigitField(hourText, hour) && DigitField(minuteText, minute) && hour <= 23 && minute <= 59;
}

// Carries by one hour at most, round midnight: (23, 50, 15) gives 0 and (0, 5, -10) gives 23.
int CarryHour(int hour, int pos, int delta) {
    if (pos + delta >= 60) return hour == 23 ? 0 : hour + 1;
    if (pos + delta < 0) return hour == 0 ? 23 : hour - 1;
    return hour;
}

bool ValidateRange(const std::string& fromText, const std::string& toText, CommentRange& range) {
    int from = 0;
    int to = 15000;
    if (!DigitField(fromText, from)) return false;
    // An empty end field leaves 15000, so the range runs to the last line allowed. An empty start
    // field is refused.
    if (!toText.empty() && !DigitField(toText, to)) return false;
    if (from < 1 || from > 15000 || to < 1 || to > 15000 || from > to) return false;
    range = {from, to};
    return true;
}

std::string ToggleComments(std::string_view data, const CommentRange& range, int mode, bool inner) {
    std::string out;
    // Needs from <= to, as ValidateRange ensures; the sum leaves room for "//" on each line of the
    // range.
    out.reserve(data.size() + 2 * static_cast<std::size_t>(range.to - range.from + 1));
    const std::vector<linkfmt::LineSpan> lines = linkfmt::SplitLines(data);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // The line's bytes with its line break: the rules below may stop at the break.
        const std::string_view b(lines[n].text.data(), lines[n].text.size() + lines[n].lineBreak.size());
        // Capped before the cast to int; 15001 is already beyond any valid range.
        const int number = static_cast<int>(std::min<std::size_t>(n + 1, 15001));
        // An empty view is the empty line at the end of the data, which gets no comment.
        if (number < range.from || number > range.to || b.empty()) {
            out += b;
            continue;
        }
        if (mode == 0 && !inner) {
            out += "//";
            out += b;
        } else if (mode == 0) {
            // Before the first byte that is not a marker, the line break included.
            std::size_t k = 0;
            while (k < b.size() && IsMarker(b[k])) ++k;
            out += b.substr(0, k);
            // "*-app" becomes "*-//app". A last line of markers alone has no such byte and stays
            // as it is.
            if (k < b.size()) out += "//";
            out += b.substr(k);
        } else if (!inner) {
            // "//" goes when something follows it in the line, be it only the line break.
            out += b.size() >= 3 && b.substr(0, 2) == "//" ? b.substr(2) : b;
        } else {
            // The first "//" that is followed, in the line, by a byte that is not a marker.
            std::size_t k = 2;
            while (k < b.size() && !(b[k - 1] == '/' && b[k - 2] == '/' && !IsMarker(b[k]))) ++k;
            // For "+//app" k stops at 3, and dropping the two bytes before it gives "+app". In
            // "///app" the second and third slash go, leaving "/app".
            if (k < b.size()) {
                out += b.substr(0, k - 2);
                out += b.substr(k);
            } else {
                out += b;
            }
        }
    }
    return out;
}

bool ValidateSlide(const std::string& startHour, const std::string& startMinute, const std::string& startSecond,
                   const std::string& endHour, const std::string& endMinute, const std::string& endSecond,
                   const std::string& widthText, Slide& slide) {
    int sh = 0, sm = 0, ss = 0, eh = 0, em = 0, es = 0;
    if (!DigitField(startHour, sh) || !DigitField(startMinute, sm) || !DigitField(startSecond, ss) ||
        !DigitField(endHour, eh) || !DigitField(endMinute, em) || !DigitField(endSecond, es))
        return false;
    const bool negative = !widthText.empty() && widthText[0] == '-';
    int width = 0;
    // DigitField takes no sign, so the minus is cut off here and applied afterwards.
    if (!DigitField(negative ? widthText.substr(1) : widthText, width)) return false;
    if (negative && width == 0) return false;  // "-0" is no number of its own
    if (negative) width = -width;
    if (sh > 23 || eh > 23 || sm > 59 || em > 59 || ss > 59 || es > 59 || width < -86399 || width > 86399)
        return false;
    slide = {sh * 3600 + sm * 60 + ss, eh * 3600 + em * 60 + es, width};
    return true;
}

std::string SlideTimes(std::string_view data, const Slide& slide) {
    std::vector<std::string> lines;
    for (const linkfmt::LineSpan& span : linkfmt::SplitLines(data)) lines.emplace_back(span.text);
    // The length of the span, which may cross midnight: 23:00:00 to 01:00:00 gives 7200.
    const int range = linkfmt::AroundDay(slide.end - slide.start);
    for (std::string& l : lines) {
        if (!linkfmt::HasTimeShape(l)) continue;
        // Points into the line itself. The new time has the same eight bytes, so the separator and
        // everything before it stay put.
        char* t = l.data() + l.size() - 8;
        const int T = ((t[0] - '0') * 10 + (t[1] - '0')) * 3600 + ((t[3] - '0') * 10 + (t[4] - '0')) * 60 +
                      (t[6] - '0') * 10 + (t[7] - '0');
        // Measured from the start, both ends included: for that span 00:30:00 lies 5400 seconds in
        // and is moved.
        if (linkfmt::AroundDay(T - slide.start) > range) continue;
        int n = (T + slide.width) % 86400;
        // The remainder keeps the sign in C++. 00:30:00 slid by -3600 gives -1800, then 84600,
        // which is 23:30:00.
        if (n < 0) n += 86400;
        const int parts[3] = {n / 3600, n % 3600 / 60, n % 60};
        for (std::size_t k = 0; k < 3; ++k) {
            // Steps of three land on the two digits of each part and leave the colons alone.
            t[k * 3] = static_cast<char>('0' + parts[k] / 10);
            t[k * 3 + 1] = static_cast<char>('0' + parts[k] % 10);
        }
    }
    return linkfmt::JoinCrLf(lines);
}

}  // namespace kal::listtools
