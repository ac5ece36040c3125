#include "ListTools.h"

#include <vector>

#include "LinkFormat.h"

namespace kal::listtools {

namespace {
bool IsMarker(char c) { return c == '+' || c == '*' || c == '/' || c == '-'; }
}  // namespace

bool DigitField(const std::string& text, int& value) {
    if (!linkfmt::IsDigits(text)) return false;
    value = linkfmt::DigitsValue(text);
    return true;
}

bool ValidateTime(const std::string& hourText, const std::string& minuteText, int& hour, int& minute) {
    return DigitField(hourText, hour) && DigitField(minuteText, minute) && hour <= 23 && minute <= 59;
}

int CarryHour(int hour, int pos, int delta) {
    if (pos + delta >= 60) return hour == 23 ? 0 : hour + 1;
    if (pos + delta < 0) return hour == 0 ? 23 : hour - 1;
    return hour;
}

bool ValidateRange(const std::string& fromText, const std::string& toText, CommentRange& range) {
    int from = 0;
    int to = 15000;
    if (!DigitField(fromText, from)) return false;
    if (!toText.empty() && !DigitField(toText, to)) return false;
    if (from < 1 || from > 15000 || to < 1 || to > 15000 || from > to) return false;
    range = {from, to};
    return true;
}

std::string ToggleComments(std::string_view data, const CommentRange& range, int mode, bool inner) {
    std::string out;
    out.reserve(data.size() + 2 * static_cast<std::size_t>(range.to - range.from + 1));
    int line = 1;
    bool atLineStart = true;
    bool done = false;  // this line has been marked or unmarked already
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char b = data[i];
        const bool inRange = line >= range.from && line <= range.to;
        if (inRange && !done) {
            if (mode == 0 && !inner && atLineStart) {
                out += "//";
                done = true;
            } else if (mode == 0 && inner && !IsMarker(b)) {
                out += "//";
                done = true;
            } else if (mode == 1 && !inner && atLineStart) {
                done = true;
                if (b == '/' && i + 2 < data.size() && data[i + 1] == '/') {
                    ++i;  // both slashes go; the third byte is written below
                    atLineStart = false;
                    continue;
                }
            } else if (mode == 1 && inner && i >= 2 && data[i - 1] == '/' && data[i - 2] == '/' && !IsMarker(b)) {
                out.resize(out.size() - 2);
                done = true;
            }
        }
        out += b;
        atLineStart = false;
        if (b == '\n') {
            ++line;
            atLineStart = true;
            done = false;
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
    if (!DigitField(negative ? widthText.substr(1) : widthText, width)) return false;
    if (negative && width == 0) return false;  // "-0" is no number of its own
    if (negative) width = -width;
    if (sh > 23 || eh > 23 || sm > 59 || em > 59 || ss > 59 || es > 59 || width < -86399 || width > 86399)
        return false;
    slide = {sh * 3600 + sm * 60 + ss, eh * 3600 + em * 60 + es, width};
    return true;
}

std::string SlideTimes(std::string_view data, const Slide& slide) {
    std::vector<std::string> lines(1);
    for (char c : data) {
        if (c == '\r') continue;
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    const int range = linkfmt::AroundDay(slide.end - slide.start);
    for (std::string& l : lines) {
        if (!linkfmt::HasTimeShape(l)) continue;
        char* t = l.data() + l.size() - 8;
        const int T = ((t[0] - '0') * 10 + (t[1] - '0')) * 3600 + ((t[3] - '0') * 10 + (t[4] - '0')) * 60 +
                      (t[6] - '0') * 10 + (t[7] - '0');
        if (linkfmt::AroundDay(T - slide.start) > range) continue;
        int n = (T + slide.width) % 86400;
        if (n < 0) n += 86400;
        const int parts[3] = {n / 3600, n % 3600 / 60, n % 60};
        for (int k = 0; k < 3; ++k) {
            t[k * 3] = static_cast<char>('0' + parts[k] / 10);
            t[k * 3 + 1] = static_cast<char>('0' + parts[k] % 10);
        }
    }
    return linkfmt::JoinCrLf(lines);
}

}  // namespace kal::listtools
