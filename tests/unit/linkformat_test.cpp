// The list grammar: run marks, advancing schedules, suffixes, keyword and
// wheel forms, line splitting.
#include <gtest/gtest.h>

#include "LinkFormat.h"
#include "LinkRun.h"

namespace kal::linkfmt {
namespace {

// Literal list lines and whole list texts go in, and the tests check the parsed marks, the text
// written back after a run, and the form handed to the system. Single lines go through this
// helper, which gives every call a fresh block flag so that no line can affect the next. Whole
// texts are split into lines, planned and rewritten, which takes used-up marks out and ends lines
// with CR LF. The last tests settle the encoding of a whole list first, because the conversion of
// each line depends on it.
RunLine Parse(const std::string& s) {
    bool block = false;
    return ParseRunLine(s, block);
}

TEST(LinkFormat, RunMarksAndAdvancing) {
    struct Case {
        const char* line;
        int mark;
        const char* content;
        const char* advanced;  // after a run (marks 0 and 2 only)
    };
    // The mark next to the content counts for this run and is then used up, so a prefix is read
    // from right to left: "*-app.exe" skips now, becomes "*app.exe" and runs next time. After a
    // leading + the used mark moves to the front instead of vanishing: "+-*tool.exe" becomes
    // "+*-tool.exe". A pair of slashes next to the content disables the line and is not used up,
    // while a single slash, or the third of three, is an ordinary skip.
    const Case cases[] = {
        {"app.exe", RUNMARK_RUN, "app.exe", "app.exe"},
        {"-app.exe", RUNMARK_SKIP_ADVANCE, "app.exe", "app.exe"},
        {"*app.exe", RUNMARK_RUN_ADVANCE, "app.exe", "app.exe"},
        {"*-app.exe", RUNMARK_SKIP_ADVANCE, "app.exe", "*app.exe"},
        {"-*app.exe", RUNMARK_RUN_ADVANCE, "app.exe", "-app.exe"},
        {"/app.exe", RUNMARK_SKIP_ADVANCE, "app.exe", "app.exe"},
        {"//app.exe", RUNMARK_DISABLED, "app.exe", "//app.exe"},
        {"///app.exe", RUNMARK_SKIP_ADVANCE, "app.exe", "//app.exe"},
        {"-//app.exe", RUNMARK_DISABLED, "app.exe", "-//app.exe"},
        {"*/app.exe", RUNMARK_SKIP_ADVANCE, "app.exe", "*app.exe"},
        {"//*page.html", RUNMARK_RUN_ADVANCE, "page.html", "//page.html"},
        {"//-page.html", RUNMARK_SKIP_ADVANCE, "page.html", "//page.html"},
        {"+app.exe", RUNMARK_RUN, "app.exe", "+app.exe"},
        {"++app.exe", RUNMARK_RUN, "+app.exe", "++app.exe"},
        {"+-*tool.exe", RUNMARK_RUN_ADVANCE, "tool.exe", "+*-tool.exe"},
        {"+*-tool.exe", RUNMARK_SKIP_ADVANCE, "tool.exe", "+-*tool.exe"},
        {"+-tool.exe", RUNMARK_SKIP_ADVANCE, "tool.exe", "+-tool.exe"},
        {"-+tool.exe", RUNMARK_DISABLED, "tool.exe", "-+tool.exe"},
        {"-+*tool.exe", RUNMARK_RUN_ADVANCE, "tool.exe", "-+tool.exe"},
    };
    for (const Case& c : cases) {
        const RunLine l = Parse(c.line);
        EXPECT_EQ(l.runMark, c.mark) << c.line;
        EXPECT_EQ(l.Content(), c.content) << c.line;
        // Plain and disabled lines have no mark to use up, so their raw text is compared instead.
        const bool advances = l.runMark == RUNMARK_RUN_ADVANCE || l.runMark == RUNMARK_SKIP_ADVANCE;
        EXPECT_EQ(advances ? AdvanceSchedule(l) : l.raw, c.advanced) << c.line;
    }
    // Marks with nothing behind them are a blank line, not a skip: there is no content to advance
    // for.
    for (const char* blank : {"", "--", "*/"}) {
        EXPECT_FALSE(Parse(blank).hasContent);
        EXPECT_EQ(Parse(blank).runMark, RUNMARK_NONE);
    }
}

TEST(LinkFormat, RepeatMarkerCyclesAThreeCharacterSchedule) {
    std::string line = "+-/*x";
    std::vector<int> marks;
    for (int run = 0; run < 6; ++run) {
        const RunLine l = Parse(line);
        marks.push_back(l.runMark);
        line = AdvanceSchedule(l);
    }
    EXPECT_EQ(marks, (std::vector<int>{0, 2, 2, 0, 2, 2}));
    EXPECT_EQ(line, "+-/*x");
}

TEST(LinkFormat, TimeSuffixes) {
    // The suffix becomes seconds since midnight: 12 * 3600 = 43200, and 23:59:59 is the last
    // second, 86399. Midnight is a valid 0, which is why an untimed line has to give -1.
    EXPECT_EQ(TimeSuffixSeconds("app.exe 12:00:00"), 43200);
    EXPECT_EQ(TimeSuffixSeconds("app.exe_12:00:00"), 43200);
    EXPECT_EQ(TimeSuffixSeconds("//app.exe 23:59:59"), 86399);
    EXPECT_EQ(TimeSuffixSeconds(" 00:00:00"), 0);
    // Each line breaks one rule: hour past 23, minute past 59, one-digit hour, a hyphen in place
    // of the space or underscore, and nothing at all before the time.
    for (const char* untimed : {"app.exe 24:00:00", "app.exe 12:60:00", "app.exe 7:00:00", "app.exe-12:00:00", "12:00:00"})
        EXPECT_EQ(TimeSuffixSeconds(untimed), -1) << untimed;
    // The shape test looks at the digits and colons only, so hour 25 passes here although it is no
    // time of day.
    EXPECT_TRUE(HasTimeShape("CLOSE b.exe 25:00:00"));
    EXPECT_TRUE(Parse("e.txt 12:00:00").timed);
}

TEST(LinkFormat, KeywordAndWheelForms) {
    // Numbers need exactly three digits, and the second one of a pair may be left out: "S010" is
    // accepted, "S10 020" and "S12" are not.
    EXPECT_TRUE(IsWaitPair("S010 020", 'S'));
    EXPECT_TRUE(IsWaitPair("S010", 'S'));
    EXPECT_FALSE(IsWaitPair("S10 020", 'S'));
    EXPECT_FALSE(IsWaitPair("S12", 'S'));
    EXPECT_TRUE(IsWaitPair("H001 002", 'H'));
    EXPECT_TRUE(IsNormalWait("C005"));
    bool pos = false;
    EXPECT_TRUE(IsWmax("WMAX 500 500", &pos));
    EXPECT_TRUE(pos);
    EXPECT_FALSE(IsWmax("WMAX 1 2"));
    EXPECT_TRUE(IsWheelLine("--W010u", false, true));
    EXPECT_TRUE(IsWheelLine("W010u 12:00:00", true, false));
    EXPECT_FALSE(IsWheelLine("W10u", false, true));
    EXPECT_FALSE(IsWheelLine("W05d", false, true));
    // The final letter gives the sign, u up and d down, and run marks before the W are passed
    // over.
    EXPECT_EQ(GetWheelNotches("W010d"), -10);
    EXPECT_EQ(GetWheelNotches("*W002u"), 2);
    EXPECT_EQ(GetWheelNotches("W003u"), 3);
}

TEST(LinkFormat, LineLimitCountsTheLineAfterAFinalLineBreak) {
    std::string data;
    for (int i = 0; i < kMaxLines; ++i) data += (i ? "\r\n" : "") + std::string("x");
    // It starts as true so that the check below proves the call writes false, rather than leaving
    // the flag alone.
    bool over = true;
    EXPECT_EQ(SplitRunLines(data, over).size(), 15000u);
    EXPECT_FALSE(over);
    SplitRunLines(data + "\r\n", over);
    EXPECT_TRUE(over);
    EXPECT_TRUE(PlanLinkRun(data + "\r\n").overLimit);
    EXPECT_EQ(SplitLinesForTimed("a\r\nb\nc\rd", over).size(), 4u);
    EXPECT_EQ(SplitLinesForTimed("", over).size(), 1u);
}

TEST(LinkRunPlan, RewriteKeepsEverythingButTheAdvancedPrefixes) {
    // Only the second and third lines lose a mark. The disabled line and the timed one come back
    // unchanged, and so does the break at the very end.
    const LinkPlan plan = PlanLinkRun("a.txt\r\n-b.txt\r\n*k.txt\r\n//d.txt\r\ne.txt 12:00:00\r\n");
    EXPECT_EQ(plan.Rewritten(), "a.txt\r\nb.txt\r\nk.txt\r\n//d.txt\r\ne.txt 12:00:00\r\n");
    EXPECT_EQ(PlanLinkRun("-x\ny").Rewritten(), "x\r\ny");  // LF-only lists come back with CR LF
}

TEST(LinkFormat, CrLfLfAndALoneCrEachEndALine) {
    struct Case {
        const char* data;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\r\nb", {"a", "", "b"}},  // a lone CR, then CR LF
        {"a\n\rb", {"a", "", "b"}},
        {"a\r", {"a", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        bool over = true;
        EXPECT_EQ(SplitRunLines(c.data, over), c.lines) << c.data;
        EXPECT_FALSE(over);
        // Gluing the pieces back together shows that no byte is lost or counted twice, whichever
        // break ends a line.
        std::string joined;
        for (const LineSpan& s : SplitLines(c.data)) joined += std::string(s.text) + std::string(s.lineBreak);
        EXPECT_EQ(joined, c.data);  // the spans and their breaks are the whole data
    }
    std::string lines;
    // The same limit with lone CRs: if only LF ended a line, this would be a single line and never
    // go over.
    for (int i = 0; i < kMaxLines; ++i) lines += (i ? "\r" : "") + std::string("x");
    bool over = true;
    EXPECT_EQ(SplitRunLines(lines, over).size(), 15000u);
    EXPECT_FALSE(over);
    SplitRunLines(lines + "\r", over);
    EXPECT_TRUE(over);
}

TEST(LinkRunPlan, ARewriteNeverJoinsLines) {
    for (const char* brk : {"\r", "\n", "\r\n"}) {
        const std::string b = brk;
        const LinkPlan plan = PlanLinkRun("-a.txt" + b + "b.txt 12:00:00" + b + "c.txt 13:00:00" + b);
        EXPECT_EQ(plan.Rewritten(), "a.txt\r\nb.txt 12:00:00\r\nc.txt 13:00:00\r\n");
        // Nothing is left to run: the first line is skipped this time, the other two wait for
        // their own times, and the empty text after the final break makes no step.
        EXPECT_TRUE(plan.steps.empty());
        EXPECT_EQ(PlanLinkRun("a.txt" + b + "b.txt").steps.size(), 2u);
    }
}

}  // namespace
}  // namespace kal::linkfmt

namespace kal::linkfmt {
namespace {

// The encoding is decided for the whole file; each line is then handed to the
// system in a form no system misreads.
TEST(ListText, TheEncodingIsDecidedForTheWholeFile) {
    // These bytes alone cannot settle the encoding. In the first case the other line does: it
    // holds the byte BA where a character must begin, which UTF-8 does not allow, so the whole
    // list is taken as Shift-JIS.
    const std::string kanaSjis = "C:\\\xC3\xBD\\\xD0\xBD.kaltxt";  // C:\ﾃｽ\ﾐｽ.kaltxt in Shift-JIS: also valid UTF-8
    const std::string kanaUtf8 = "C:\\ﾃｽ\\ﾐｽ.kaltxt";
    // Byte 83 cannot begin a UTF-8 character, so one such line decides for Shift-JIS, and takes
    // the katakana line beside it along.
    const std::string fullSjis = "C:\\\x83\x65\x83\x58\x83\x67.txt";  // C:\テスト.txt in Shift-JIS
    const std::string fullUtf8 = "C:\\テスト.txt";
    // The mark belongs to the file, not to the path, so it is dropped from the line before the
    // system gets it.
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string file;
        ListEncoding encoding;
        std::string line, forSystem;  // a line of the file, and what the system gets of it
    } cases[] = {
        {"half-width katakana in Shift-JIS", kanaSjis + "\r\n//\xBA\xD2\xDD\xC4", ListEncoding::ShiftJis, kanaSjis, kanaUtf8},
        {"half-width katakana in UTF-8", kanaUtf8, ListEncoding::Utf8, kanaUtf8, kanaUtf8},
        {"full-width Japanese in Shift-JIS", fullSjis + "\r\n" + kanaSjis, ListEncoding::ShiftJis, fullSjis, fullSjis},
        {"  and its katakana line", fullSjis + "\r\n" + kanaSjis, ListEncoding::ShiftJis, kanaSjis, kanaUtf8},
        {"full-width Japanese in UTF-8", fullUtf8 + "\r\nC:\\ý.txt", ListEncoding::Utf8, "C:\\ý.txt", "C:\\ý.txt"},
        {"a Shift-JIS list a drop added a UTF-8 line to", fullSjis + "\r\nC:\\資料\\報告.txt", ListEncoding::ShiftJis,
         "C:\\資料\\報告.txt", "C:\\資料\\報告.txt"},
        // Katakana lines only, and a drop's line: valid UTF-8 throughout, decided UTF-8 (where
        // a file of either name exists, the run opens that one).
        {"  a list of katakana lines only", kanaSjis + "\r\nC:\\資料\\報告.txt", ListEncoding::Utf8, kanaSjis, kanaSjis},
        {"a UTF-8 letter Shift-JIS makes no pair of", "C:\\\xD0\x96.txt", ListEncoding::Utf8, "C:\\\xD0\x96.txt",
         "C:\\\xD0\x96.txt"},
        {"a byte order mark", bom + "C:\\\xC3\xBD.txt", ListEncoding::Utf8, bom + "C:\\\xC3\xBD.txt", "C:\\ý.txt"},
        {"ASCII only", "a.txt\r\nhttp://x/", ListEncoding::Utf8, "a.txt", "a.txt"},
        {"empty", "", ListEncoding::Utf8, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideListEncoding(c.file), c.encoding);
        // In a Shift-JIS list only the katakana line is converted, as its bytes would otherwise
        // pass for other letters in UTF-8. The full-width line goes on as it is, and so does the
        // line that is already UTF-8, which a conversion would garble.
        EXPECT_EQ(LineForSystem(c.line, DecideListEncoding(c.file)), c.forSystem);
    }
}

TEST(ListText, Utf8CharactersAreValidatedStrictly) {
    struct Case {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"a", 1}, {"\xC3\xBD", 2}, {"\xE3\x81\x82", 3}, {"\xF0\x9F\x98\x80", 4},
        {"\xC0\xAF", 0},          // overlong
        {"\xE0\x80\xAF", 0},      // overlong
        {"\xED\xA0\x80", 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xE3\x81", 0},          // cut short
        {"\x83\x65", 0},          // a continuation byte first (Shift-JIS lead byte)
    };
    // 0 means that no valid character starts here. C0 AF and E0 80 AF are longer spellings of the
    // slash, 2F; ED A0 80 would be U+D800 and F4 90 80 80 would be U+110000, one past the last
    // code point.
    for (const Case& c : cases) EXPECT_EQ(Utf8CharLength(c.text), c.length) << c.text;
}

}  // namespace
}  // namespace kal::linkfmt
