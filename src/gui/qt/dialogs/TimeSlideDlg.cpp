#include "TimeSlideDlg.h"

namespace kal::gui {

namespace {
using K = ControlKind;
using namespace dialog_fields;

constexpr ControlTemplate kControls[] = {
    {0, K::Text, "開始値", 10, 10, 22, 8},
    {kStartHour, K::Edit, "", 47, 7, 37, 14},
    {0, K::Text, ":", 88, 10, 8, 8},
    {kStartMinute, K::Edit, "", 97, 7, 37, 14},
    {0, K::Text, ":", 138, 10, 8, 8},
    {kStartSecond, K::Edit, "", 147, 7, 37, 14},
    {0, K::Text, "-", 191, 10, 8, 8},
    {0, K::Text, "終了値", 10, 28, 22, 8},
    {kEndHour, K::Edit, "", 47, 25, 37, 14},
    {0, K::Text, ":", 88, 28, 8, 8},
    {kEndMinute, K::Edit, "", 97, 25, 37, 14},
    {0, K::Text, ":", 138, 28, 8, 8},
    {kEndSecond, K::Edit, "", 147, 25, 37, 14},
    {0, K::Text, "スライド幅", 10, 49, 30, 8},
    {kSlideWidth, K::Edit, "", 47, 46, 37, 14},
    {0, K::Text, "sec", 88, 48, 11, 8},
    {IDOK, K::DefaultButton, "OK", 208, 7, 50, 14},
    {IDCANCEL, K::Button, "ｷｬﾝｾﾙ", 208, 24, 50, 14},
};
}  // namespace

TimeSlideDlg::TimeSlideDlg(AcceptFn<SlideFields> onOk, QWidget* parent)
    : EditDialog(QStringLiteral("指定時間をスライドさせる"), 265, 67, kControls, parent) {
    dialog_fields::ShowSlide(SlideFields{}, Access());
    FocusAndSelect(dialog_fields::kSlideFirst);
    SetCheck([this, onOk = std::move(onOk)] { return !onOk || onOk(Fields()); });
}

SlideFields TimeSlideDlg::Fields() { return dialog_fields::ReadSlide(Access()); }

}  // namespace kal::gui
