// The list tools' two small dialogs (the time slide and the comment marks) as
// both views show them: which control holds which field, what a dialog starts
// with, and the fields read back when OK is pressed. The views keep only their
// widgets; they hand their controls over as a Controls.
#pragma once

#include <functional>
#include <string>

#include "View.h"

namespace kal::dialog_fields {

// Control ids of the two dialogs, the same in both views' templates.
enum SlideControl : int {
    kStartHour = 1016,
    kStartMinute = 1017,
    kStartSecond = 1018,
    kEndHour = 1019,
    kEndMinute = 1020,
    kEndSecond = 1021,
    kSlideWidth = 1022,
};
enum CommentControl : int { kAdd = 1001, kRemove = 1005, kInner = 1023, kFrom = 1024, kTo = 1025 };

// The edit that has the focus, its text selected, when each dialog opens.
inline constexpr int kSlideFirst = kStartHour;
inline constexpr int kCommentFirst = kFrom;

// A dialog's controls, as its view reaches them by id.
struct Controls {
    std::function<std::string(int id)> text;
    std::function<void(int id, const std::string& text)> setText;
    std::function<bool(int id)> checked;
    std::function<void(int id, bool checked)> setChecked;
};

void ShowSlide(const SlideFields& fields, const Controls& controls);
SlideFields ReadSlide(const Controls& controls);

void ShowComment(const CommentFields& fields, const Controls& controls);
CommentFields ReadComment(const Controls& controls);

}  // namespace kal::dialog_fields
