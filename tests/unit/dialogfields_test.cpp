// The two list tools' dialogs: what they show at their start and what OK reads
// back, through controls held in a table as a view's widgets would hold them.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "DialogFields.h"

namespace kal::dialog_fields {
namespace {

// Field structs are sent through the Show functions into two maps that stand in for a dialog's
// widgets, and are fetched back with the Read functions. The four callbacks are the only link
// between the two sides, and they capture the FakeDialog by pointer, so it must outlive the
// Controls it hands out. Tests fill the maps either by a Show call or by hand, as a user typing or
// clicking would.
struct FakeDialog {
    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    Controls Access() {
        // at() throws for an id with no entry, so reading a control that was neither shown nor
        // filled fails the test instead of yielding an empty text.
        return {[this](int id) { return texts.at(id); },
                [this](int id, const std::string& t) { texts[id] = t; },
                [this](int id) { return checks.at(id); },
                [this](int id, bool c) { checks[id] = c; }};
    }
};

TEST(DialogFields, TheSlideDialogShowsItsFieldsInTheirEdits) {
    FakeDialog dlg;
    ShowSlide(SlideFields{}, dlg.Access());
    const std::map<int, std::string> fresh = {{kStartHour, "0"}, {kStartMinute, "0"}, {kStartSecond, "0"}, {kEndHour, "0"},
                                              {kEndMinute, "0"}, {kEndSecond, "0"},   {kSlideWidth, "0"}};
    // The whole map is compared, so an edit left out and one written by mistake both fail.
    EXPECT_EQ(dlg.texts, fresh);

    const SlideFields some{"1", "2", "3", "4", "5", "6", "-7"};
    ShowSlide(some, dlg.Access());
    // The ids are spelled as numbers here, and each field has a different text, so that two
    // swapped ids show up even if the named constants are swapped as well.
    const std::map<int, std::string> shown = {{1016, "1"}, {1017, "2"}, {1018, "3"}, {1019, "4"},
                                              {1020, "5"}, {1021, "6"}, {1022, "-7"}};
    EXPECT_EQ(dlg.texts, shown);
}

TEST(DialogFields, OkReadsEachSlideEditIntoItsField) {
    struct Case {
        std::map<int, std::string> typed;
        SlideFields want;
    };
    // The texts must come back exactly as typed: the empty one, the letter and the leading space
    // in the first row are neither refused nor trimmed at this stage. The row of letters catches
    // two fields read from each other's edits.
    const Case cases[] = {
        {{{1016, "23"}, {1017, "59"}, {1018, "58"}, {1019, ""}, {1020, "x"}, {1021, " 1"}, {1022, "3600"}},
         {"23", "59", "58", "", "x", " 1", "3600"}},
        {{{1016, "0"}, {1017, "0"}, {1018, "0"}, {1019, "0"}, {1020, "0"}, {1021, "0"}, {1022, "0"}},
         {"0", "0", "0", "0", "0", "0", "0"}},
        {{{1016, "a"}, {1017, "b"}, {1018, "c"}, {1019, "d"}, {1020, "e"}, {1021, "f"}, {1022, "g"}},
         {"a", "b", "c", "d", "e", "f", "g"}},
    };
    for (const Case& c : cases) {
        FakeDialog dlg;
        dlg.texts = c.typed;
        const SlideFields got = ReadSlide(dlg.Access());
        EXPECT_EQ(got.startHour, c.want.startHour);
        EXPECT_EQ(got.startMinute, c.want.startMinute);
        EXPECT_EQ(got.startSecond, c.want.startSecond);
        EXPECT_EQ(got.endHour, c.want.endHour);
        EXPECT_EQ(got.endMinute, c.want.endMinute);
        EXPECT_EQ(got.endSecond, c.want.endSecond);
        EXPECT_EQ(got.width, c.want.width);
    }
}

TEST(DialogFields, TheCommentDialogShowsAndReadsItsModeRangeAndInner) {
    struct Case {
        CommentFields shown;
        bool add, remove, inner;
    };
    // Mode 0 checks the add radio and mode 1 the remove radio, never both. The range is carried as
    // text, so an empty start and an "x" survive the round trip.
    const Case cases[] = {
        {CommentFields{}, true, false, false},
        {CommentFields{1, true, "3", "9"}, false, true, true},
        {CommentFields{0, true, "", "x"}, true, false, true},
    };
    for (const Case& c : cases) {
        FakeDialog dlg;
        ShowComment(c.shown, dlg.Access());
        EXPECT_EQ(dlg.checks.at(kAdd), c.add);
        EXPECT_EQ(dlg.checks.at(kRemove), c.remove);
        EXPECT_EQ(dlg.checks.at(kInner), c.inner);
        EXPECT_EQ(dlg.texts.at(kFrom), c.shown.from);
        EXPECT_EQ(dlg.texts.at(kTo), c.shown.to);
        const CommentFields back = ReadComment(dlg.Access());
        EXPECT_EQ(back.mode, c.shown.mode);
        EXPECT_EQ(back.inner, c.shown.inner);
        EXPECT_EQ(back.from, c.shown.from);
        EXPECT_EQ(back.to, c.shown.to);
    }
    // The user's clicks: the mode follows the remove radio alone.
    FakeDialog dlg;
    // ReadComment fetches the range as well as the mode, so both texts must exist before the first
    // read.
    dlg.texts = {{kFrom, "1"}, {kTo, "2"}};
    for (const auto& [add, remove, mode] : {std::tuple{true, false, 0}, {false, true, 1}, {false, false, 0}}) {
        dlg.checks = {{kAdd, add}, {kRemove, remove}, {kInner, false}};
        EXPECT_EQ(ReadComment(dlg.Access()).mode, mode);
    }
}

}  // namespace
}  // namespace kal::dialog_fields
