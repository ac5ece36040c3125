// The time slide. Input: a flags byte; with bit 0 set the seven fields as
// typed (a length byte and up to 7 bytes each), else start, end and width as
// numbers; then the list. Properties:
//  - the field check accepts only digit fields in range and a width in
//    -86399..86399 ("-0" refused);
//  - no line is lost or joined; a line changes only in the six digits of its
//    time, and only when it ends with the shape of a time;
//  - a changed time and a time that was valid are valid afterwards, and a valid
//    time in the window moves by exactly the width round the clock;
//  - over the whole day, sliding by a width and back gives every valid time back.
#include "FuzzSupport.h"
#include "LinkFormat.h"
#include "ListTools.h"

using namespace kal;
using namespace kal::listtools;

namespace {

int Digits2(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// Seconds of the time that ends `line` as written, or -1 when out of range.
int ValidTime(std::string_view line) {
    if (!linkfmt::HasTimeShape(line)) return -1;
    const std::string_view t = line.substr(line.size() - 8);
    const int h = Digits2(t, 0), m = Digits2(t, 3), s = Digits2(t, 6);
    return h <= 23 && m <= 59 && s <= 59 ? h * 3600 + m * 60 + s : -1;
}

std::string Slid(std::string_view data, int start, int end, int width) {
    return SlideTimes(data, Slide{start, end, width});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzz::Input in(bytes, size);
    Slide slide;
    if (in.Byte() & 1) {
        std::string f[7];
        for (auto& s : f) s = in.Bytes(in.Byte() % 8);
        if (ValidateSlide(f[0], f[1], f[2], f[3], f[4], f[5], f[6], slide)) {
            KAL_CHECK(slide.start >= 0 && slide.start < 86400 && slide.end >= 0 && slide.end < 86400);
            KAL_CHECK(slide.width >= -86399 && slide.width <= 86399);
            if (f[6].starts_with("-")) KAL_CHECK(f[6].find_first_not_of('0', 1) != std::string::npos);
        }
    } else {
        slide.start = static_cast<int>(in.U32() % 86400);
        slide.end = static_cast<int>(in.U32() % 86400);
        slide.width = static_cast<int>(in.U32() % 172799) - 86399;
    }
    const std::string data = in.Rest();
    const std::string out = SlideTimes(data, slide);

    const std::vector<std::string> before = fuzz::ListLines(data);
    const std::vector<std::string> after = fuzz::CrLfLines(out);
    KAL_CHECK(before.size() == after.size());
    const int range = linkfmt::AroundDay(slide.end - slide.start);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string& b = before[i];
        const std::string& a = after[i];
        KAL_CHECK(a.size() == b.size());
        if (a == b) {
            const int t = ValidTime(b);
            if (t >= 0 && linkfmt::AroundDay(t - slide.start) <= range) KAL_CHECK(slide.width % 86400 == 0);
            continue;
        }
        KAL_CHECK(linkfmt::HasTimeShape(b));
        const std::size_t n = b.size();
        KAL_CHECK(a.substr(0, n - 8) == b.substr(0, n - 8) && a[n - 6] == ':' && a[n - 3] == ':');
        KAL_CHECK(ValidTime(a) >= 0);
        if (const int t = ValidTime(b); t >= 0) {
            int want = (t + slide.width) % 86400;
            if (want < 0) want += 86400;
            KAL_CHECK(ValidTime(a) == want);
        }
    }

    // Over the whole day and back.
    const int wholeEnd = (slide.start + 86399) % 86400;
    const std::vector<std::string> there = fuzz::CrLfLines(Slid(data, slide.start, wholeEnd, slide.width));
    const int backStart = static_cast<int>(((slide.start + slide.width) % 86400 + 86400) % 86400);
    const std::vector<std::string> back =
        fuzz::CrLfLines(Slid(linkfmt::JoinCrLf(there), backStart, (backStart + 86399) % 86400, -slide.width));
    KAL_CHECK(back.size() == before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        if (ValidTime(before[i]) >= 0 || !linkfmt::HasTimeShape(before[i])) KAL_CHECK(back[i] == before[i]);
    return 0;
}
