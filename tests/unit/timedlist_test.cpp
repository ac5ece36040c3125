// Loading the timed list: ordering, rotation to the clock, the keyword lines.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "TimedList.h"

namespace kal {
namespace {

std::vector<std::string> Lines(const TimedLoad& l) {
    std::vector<std::string> out;
    for (const auto& e : l.entries) out.push_back(e.line);
    return out;
}

// The three sources of a wait are told apart by value: 1 was there before the load, 7 comes from
// the settings, and other numbers were read from a line. With now at 0 no entry used here has
// passed, so the sorted order shows unrotated.
TimedLoad Load(const std::string& data, int now = 0, WheelWaits before = {1, 1, 1, 1, 1}) {
    TimedLoad l;
    l.waits = before;
    LoadTimed(data, now, WheelWaits{7, 7, 7, 7, 7}, l);
    return l;
}

TEST(TimedList, OrderLaunchesBeforeWheelsThenTimeThenRotation) {
    // At equal times a launch goes before a wheel line, although the file has them the other way
    // round.
    EXPECT_EQ(Lines(Load("W005d 08:00:00\r\napp.exe 08:00:00")),
              (std::vector<std::string>{"app.exe 08:00:00", "W005d 08:00:00"}));
    // 36000 is 10:00:00. The list starts at the first entry strictly later than that, so c at
    // exactly 10:00:00 counts as passed and goes to the end, after a.
    EXPECT_EQ(Lines(Load("a 09:00:00\r\nb 11:00:00\r\nc 10:00:00", 36000)),
              (std::vector<std::string>{"b 11:00:00", "a 09:00:00", "c 10:00:00"}));
    // Equal times keep the order of the file; sorting by name would put a.txt first.
    EXPECT_EQ(Lines(Load("b.txt 07:00:00\r\na.txt 07:00:00")),
              (std::vector<std::string>{"b.txt 07:00:00", "a.txt 07:00:00"}));
    const TimedLoad l = Load("x_12:00:00\r\n//y 12:00:01");
    // The character before the time is kept as a flag: 0 for the underscore, 1 for the space.
    // 12:00:01 becomes 12 * 3600 + 1 = 43201 seconds.
    EXPECT_EQ(l.entries[0].space, 0);
    EXPECT_EQ(l.entries[1].space, 1);
    EXPECT_EQ(l.entries[1].seconds, 43201);
}

TEST(TimedList, WaitKeywordsAndTheSettingsRule) {
    // First line S005: the other waits keep their values from before the load.
    EXPECT_EQ(Load("S005\r\nx 01:00:00").waits, (WheelWaits{5, 0, 1, 1, 1}));
    // A blank first line takes them from the settings first.
    EXPECT_EQ(Load("\r\nS005").waits, (WheelWaits{5, 0, 7, 7, 7}));
    EXPECT_EQ(Load("").waits, (WheelWaits{7, 7, 7, 7, 7}));
    // A second number after S fills the second wait. H003 has none, so the fourth wait becomes 0,
    // as the second does with S005. C sets the fifth.
    EXPECT_EQ(Load("S010 020\r\nH003\r\nC004").waits, (WheelWaits{10, 20, 3, 0, 4}));
    EXPECT_TRUE(Load("").entries.empty());
}

TEST(TimedList, CloseTargetAndMaximiseBlocks) {
    EXPECT_EQ(Load("CLOSE browser.exe").closeTarget, "browser.exe");
    // An hour of 25 still has the shape of a time, so the line is dropped as neither target nor
    // entry. The one-digit hour below is not read as a time and stays part of the target.
    EXPECT_EQ(Load("CLOSE browser.exe 25:00:00").closeTarget, "");
    EXPECT_TRUE(Load("CLOSE browser.exe 25:00:00").entries.empty());
    EXPECT_EQ(Load("CLOSE browser.exe 7:00:00").closeTarget, "browser.exe 7:00:00");
    EXPECT_EQ(Lines(Load("CLOSE b.exe 07:00:00")), std::vector<std::string>{"CLOSE b.exe 07:00:00"});
    const TimedLoad l = Load("WMAX 500 250\r\na 01:00:00\r\nWDEF\r\nb 02:00:00\r\n//WMAX\r\nc 03:00:00");
    EXPECT_TRUE(l.wmaxPosGiven);
    EXPECT_EQ(l.wmaxPos, (Point{500, 250}));
    EXPECT_EQ(l.entries[0].wmax, 1);
    EXPECT_EQ(l.entries[1].wmax, 0);
    EXPECT_EQ(l.entries[2].wmax, 0);  // a commented WMAX does not count for timed entries
}

class TimedListProgram : public ProgramTest {};

TEST_F(TimedListProgram, SwitchTimeRuleGatesUnderscoreEntries) {
    SetClock(10, 0, 0);
    WriteSettings({{SettingsFile::kTimedLaunchState, 1}, {SettingsFile::kSwitchHour, 12},
                   {SettingsFile::kStartupRegistered, 1}, {SettingsFile::kAfterSwitchTime, 1}});
    dir.Write("link_path.txt", "a_11:00:00\r\nb 11:00:01");
    Start();
    dlg->LoadTimedList();
    std::string text;
    // The text is filled in even when the answer is false, which the next check relies on.
    EXPECT_FALSE(dlg->GetCurrentTimedEntry(text));  // before the switch time, standby off
    EXPECT_EQ(text, "a");
    dlg->m_bStartupWait = 1;
    EXPECT_FALSE(dlg->GetCurrentTimedEntry(text));  // not after the switch time yet
    SetClock(12, 1, 0);
    dlg->LoadTimedList();
    // Both times lie before 12:01:00, so the order is a, b again and index 1 is b.
    dlg->m_nTimedIndex = 1;  // "a" is now last but one after the rotation
    EXPECT_TRUE(dlg->GetCurrentTimedEntry(text));
    dlg->m_nTimedIndex = 0;
    EXPECT_TRUE(dlg->GetCurrentTimedEntry(text));
    EXPECT_EQ(text, "a");
}

TEST_F(TimedListProgram, OverLimitKeepsThePreviousListAndSaysSo) {
    WriteSettings();
    dir.Write("link_path.txt", "a 01:00:00");
    Start();
    dlg->LoadTimedList();
    EXPECT_EQ(dlg->m_nTimedCount, 1);
    std::string big;
    for (int i = 0; i < 15001; ++i) big += "x\r\n";
    dir.Write("link_path.txt", big);
    dlg->LoadTimedList();
    EXPECT_EQ(dlg->m_nTimedCount, 1);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"パスの書き込み上限を超えました"});
    // Timed launching off: nothing is read.
    dlg->SetTimedLaunchState(2);
    dlg->LoadTimedList();
    // The file is still over the limit, so reading it would have added a second message.
    EXPECT_EQ(view.messages.size(), 1u);
}

// The file is read without a Start or a load before it. QUIT has to be the last word after
// something else on the line, and a commented line counts too; QUIT alone and QUITS do not.
TEST_F(TimedListProgram, ListHasQuitLooksAtEveryLine) {
    WriteSettings();
    dir.Write("link_path.txt", "a\r\n//page.html 010 QUIT\r\n");
    EXPECT_TRUE(dlg->ListHasQuit());
    dir.Write("link_path.txt", "QUIT\r\nx QUITS");
    EXPECT_FALSE(dlg->ListHasQuit());
    std::remove(dir.File("link_path.txt").c_str());
    EXPECT_FALSE(dlg->ListHasQuit());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"link_path.txtが開けません"});
}

// Only two slashes at the very start mark an entry as commented out; a third one changes nothing.
// The line keeps its slashes and is sorted by its time like the others.
TEST(TimedList, CommentedOutEntriesKeepTheirPlace) {
    const TimedLoad l = Load("//x 12:00:00\r\n/y 12:00:01\r\n+//z 12:00:02\r\n///v 12:00:03", 0);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"//x 12:00:00", "/y 12:00:01", "+//z 12:00:02", "///v 12:00:03"}));
    std::vector<bool> commented;
    for (const auto& e : l.entries) commented.push_back(e.commented);
    EXPECT_EQ(commented, (std::vector<bool>{true, false, false, true}));
}

TEST(TimedList, EveryLineEndEndsALine) {
    for (const char* brk : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(brk)));
        const std::string b = brk;
        EXPECT_EQ(Lines(Load("a 01:00:00" + b + "C005" + b + "b 02:00:00" + b)),
                  (std::vector<std::string>{"a 01:00:00", "b 02:00:00"}));
        EXPECT_EQ(Load("a 01:00:00" + b + "C005" + b).waits.normalSec, 5);
        // 15,000 lines and a final line break: the loader takes them (the run does not).
        std::string big;
        for (int i = 0; i < 15000; ++i) big += "x" + b;
        EXPECT_FALSE(Load(big).overLimit);
        EXPECT_TRUE(Load(big + "x").overLimit);
    }
}

TEST_F(TimedListProgram, ListHasQuitSeesEveryLineEnd) {
    WriteSettings();
    // If a break were not recognised, the first two lists would each be one line ending in b, and
    // QUIT would not be its last word.
    for (const char* list : {"a\rpage.html 010 QUIT\rb", "a\npage.html QUIT\nb", "a\r\npage.html QUIT"}) {
        dir.Write("link_path.txt", list);
        EXPECT_TRUE(dlg->ListHasQuit()) << list;
    }
}

}  // namespace
}  // namespace kal
