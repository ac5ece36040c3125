// The two list editors' transformations and their field checks.
#include <gtest/gtest.h>

#include "ListTools.h"

namespace kal::listtools {
namespace {

// Checks the text functions behind the two list editors directly, without a dialog or files. The
// validators turn typed strings into a range or a slide and refuse bad input by returning false;
// the transformations take such values and return the new text. Line breaks are the main
// difference between the two: commenting keeps them, sliding rewrites them.
TEST(CommentTool, Transformations) {
    struct Case {
        const char* in;
        int mode;
        bool inner;
        int from, to;
        const char* out;
    };
    const Case cases[] = {
        {"a1\r\na2\r\na3\r\na4", 0, false, 2, 3, "a1\r\n//a2\r\n//a3\r\na4"},
        {"a\r\n\r\n\nb", 0, false, 1, 15000, "//a\r\n//\r\n//\n//b"},
        {"a\r\n", 0, false, 1, 15000, "//a\r\n"},  // the empty line after the last break has no byte
        {"+-D:\\x\r\n", 0, true, 1, 1, "+-//D:\\x\r\n"},
        {"+-\r\n+-", 0, true, 1, 2, "+-//\r\n+-"},
        {"//D:\\x\r\n//\r\n//", 1, false, 1, 15000, "D:\\x\r\n\r\n//"},
        {"+//D:\\x\n//+x\n///x\nD:\\a //b //c", 1, true, 1, 15000, "+D:\\x\n//+x\n/x\nD:\\a b //c"},
        {"//x\r\n//y", 1, true, 3, 9, "//x\r\n//y"},  // lines past the end change nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToggleComments(c.in, {c.from, c.to}, c.mode, c.inner), c.out) << c.in;
    }
}

// An empty end means 15000, the highest line number accepted, while an empty start is refused.
// Leading zeros are fine; signs, blanks, zero and a start beyond the end are not.
TEST(CommentTool, RangeChecks) {
    CommentRange r;
    EXPECT_TRUE(ValidateRange("2", "", r));
    EXPECT_EQ(r.to, 15000);
    EXPECT_TRUE(ValidateRange("007", "15000", r));
    for (auto [from, to] : {std::pair{"5", "3"}, {"0", ""}, {"15001", ""}, {"1", "15001"}, {"", "3"}, {"+1", "3"},
                            {"1", " 3"}})
        EXPECT_FALSE(ValidateRange(from, to, r)) << from << "-" << to;
}

TEST(SlideTool, Transformations) {
    Slide s{8 * 3600, 9 * 3600, 600};
    // Both ends of the window count: 09:00:00 moves and 09:00:01 does not. A time after a hyphen
    // or at the very start of a line is not touched.
    EXPECT_EQ(SlideTimes("a 08:30:00\r\nb_09:00:00\r\nc 09:00:01\r\nd-08:30:00\r\n8:30:00\r\n", s),
              "a 08:40:00\r\nb_09:10:00\r\nc 09:00:01\r\nd-08:30:00\r\n8:30:00\r\n");
    // A start later than the end makes the window run over midnight, here 23:00 to 01:00, and a
    // moved time wraps as well: 23:30 plus an hour is 00:30.
    EXPECT_EQ(SlideTimes("x 23:30:00\ny 00:30:00\nz 02:00:00", {23 * 3600, 3600, 3600}),
              "x 00:30:00\r\ny 01:30:00\r\nz 02:00:00");
    // 60 seconds minus 120 is -60, which wraps to 23:59:00. Commented lines are moved too.
    EXPECT_EQ(SlideTimes("//x 00:01:00", {0, 120, -120}), "//x 23:59:00");
    // Nothing moves here, yet the line break is still rewritten.
    EXPECT_EQ(SlideTimes("x 10:00:00\n", {0, 0, 0}), "x 10:00:00\r\n");
    EXPECT_EQ(SlideTimes(std::string(500, 'p') + " 10:00:00", {36000, 36000, 1}), std::string(500, 'p') + " 10:00:01");
}

TEST(SlideTool, FieldChecks) {
    Slide s;
    EXPECT_TRUE(ValidateSlide("08", "0", "0", "9", "0", "0", "-120", s));
    EXPECT_EQ(s.width, -120);
    EXPECT_TRUE(ValidateSlide("0", "0", "0", "0", "0", "0", "0", s));
    // The width may be negative but must stay short of a whole day, 86400 seconds, either way;
    // "-0" is refused although "0" is accepted.
    for (const char* width : {"-0", "-", "", "86400", "-86400", "+5", "5 "})
        EXPECT_FALSE(ValidateSlide("0", "0", "0", "0", "0", "0", width, s)) << width;
    EXPECT_FALSE(ValidateSlide("-1", "0", "0", "0", "0", "0", "0", s));
    EXPECT_FALSE(ValidateSlide("24", "0", "0", "0", "0", "0", "0", s));
    EXPECT_FALSE(ValidateSlide("0", "0", "60", "0", "0", "0", "0", s));
}

TEST(TimeFields, ValidateTimeAndCarry) {
    int h = 0, m = 0;
    EXPECT_TRUE(ValidateTime("07", "5", h, m));
    EXPECT_EQ(h, 7);
    for (auto [hh, mm] : {std::pair{"24", "0"}, {"0", "60"}, {"", "0"}, {"1 ", "0"}, {"-1", "0"}})
        EXPECT_FALSE(ValidateTime(hh, mm, h, m)) << hh << ":" << mm;
    // The minute is the one before the step: 59 going up or 0 going down carries into the hour,
    // which wraps between 23 and 0.
    EXPECT_EQ(CarryHour(23, 59, 1), 0);
    EXPECT_EQ(CarryHour(0, 0, -1), 23);
    EXPECT_EQ(CarryHour(5, 30, 1), 5);
    EXPECT_EQ(CarryHour(5, 59, 1), 6);
}

TEST(ListTools, LoneCrLineEndsAreLineEnds) {
    // The comment tool keeps every byte it does not change, line breaks included.
    EXPECT_EQ(ToggleComments("a1\ra2\ra3\ra4", {2, 3}, 0, false), "a1\r//a2\r//a3\ra4");
    EXPECT_EQ(ToggleComments("a\r\nb\rc\nd", {2, 4}, 0, true), "a\r\n//b\r//c\n//d");
    EXPECT_EQ(ToggleComments("//a\r//\r//", {1, 3}, 1, false), "a\r\r//");
    EXPECT_EQ(ToggleComments("+//a\r//\r", {1, 2}, 1, true), "+a\r\r");
    // The time slide writes CR LF, and never joins two lines.
    EXPECT_EQ(SlideTimes("a 10:00:00\rb 11:00:00\r", {36000, 37800, 60}), "a 10:01:00\r\nb 11:00:00\r\n");
}

}  // namespace
}  // namespace kal::listtools
