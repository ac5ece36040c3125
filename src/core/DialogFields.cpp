#include "DialogFields.h"

#include <array>
#include <utility>

namespace kal::dialog_fields {

namespace {
using SlideText = std::string SlideFields::*;
constexpr std::array<std::pair<int, SlideText>, 7> kSlideEdits = {{
    {kStartHour, &SlideFields::startHour},
    {kStartMinute, &SlideFields::startMinute},
    {kStartSecond, &SlideFields::startSecond},
    {kEndHour, &SlideFields::endHour},
    {kEndMinute, &SlideFields::endMinute},
    {kEndSecond, &SlideFields::endSecond},
    {kSlideWidth, &SlideFields::width},
}};
}  // namespace

void ShowSlide(const SlideFields& fields, const Controls& controls) {
    for (const auto& [id, member] : kSlideEdits) controls.setText(id, fields.*member);
}

SlideFields ReadSlide(const Controls& controls) {
    SlideFields fields;
    for (const auto& [id, member] : kSlideEdits) fields.*member = controls.text(id);
    return fields;
}

void ShowComment(const CommentFields& fields, const Controls& controls) {
    // The two radio buttons are one group: exactly one of them is on.
    controls.setChecked(kAdd, fields.mode != 1);
    controls.setChecked(kRemove, fields.mode == 1);
    controls.setChecked(kInner, fields.inner);
    controls.setText(kFrom, fields.from);
    controls.setText(kTo, fields.to);
}

CommentFields ReadComment(const Controls& controls) {
    CommentFields fields;
    fields.mode = controls.checked(kRemove) ? 1 : 0;
    fields.inner = controls.checked(kInner);
    fields.from = controls.text(kFrom);
    fields.to = controls.text(kTo);
    return fields;
}

}  // namespace kal::dialog_fields
