#include "TimeSlideDlg.h"

namespace kal::gui {

namespace {
using K = ControlKind;
using D = TimeSlideDlg;

constexpr ControlTemplate kControls[] = {
    {0, K::Text, "開始値", 10, 10, 22, 8},
    {D::IDC_START_HOUR, K::Edit, "", 47, 7, 37, 14},
    {0, K::Text, ":", 88, 10, 8, 8},
    {D::IDC_START_MINUTE, K::Edit, "", 97, 7, 37, 14},
    {0, K::Text, ":", 138, 10, 8, 8},
    {D::IDC_START_SECOND, K::Edit, "", 147, 7, 37, 14},
    {0, K::Text, "-", 191, 10, 8, 8},
    {0, K::Text, "終了値", 10, 28, 22, 8},
    {D::IDC_END_HOUR, K::Edit, "", 47, 25, 37, 14},
    {0, K::Text, ":", 88, 28, 8, 8},
    {D::IDC_END_MINUTE, K::Edit, "", 97, 25, 37, 14},
    {0, K::Text, ":", 138, 28, 8, 8},
    {D::IDC_END_SECOND, K::Edit, "", 147, 25, 37, 14},
    {0, K::Text, "スライド幅", 10, 49, 30, 8},
    {D::IDC_WIDTH, K::Edit, "", 47, 46, 37, 14},
    {0, K::Text, "sec", 88, 48, 11, 8},
    {IDOK, K::DefaultButton, "OK", 208, 7, 50, 14},
    {IDCANCEL, K::Button, "ｷｬﾝｾﾙ", 208, 24, 50, 14},
};
}  // namespace

TimeSlideDlg::TimeSlideDlg(AcceptFn<SlideFields> onOk, QWidget* parent)
    : EditDialog(QStringLiteral("指定時間をスライドさせる"), 265, 67, kControls, parent) {
    const SlideFields initial;
    SetText(IDC_START_HOUR, initial.startHour);
    SetText(IDC_START_MINUTE, initial.startMinute);
    SetText(IDC_START_SECOND, initial.startSecond);
    SetText(IDC_END_HOUR, initial.endHour);
    SetText(IDC_END_MINUTE, initial.endMinute);
    SetText(IDC_END_SECOND, initial.endSecond);
    SetText(IDC_WIDTH, initial.width);
    FocusAndSelect(IDC_START_HOUR);
    SetCheck([this, onOk = std::move(onOk)] { return !onOk || onOk(Fields()); });
}

SlideFields TimeSlideDlg::Fields() const {
    return {Text(IDC_START_HOUR), Text(IDC_START_MINUTE), Text(IDC_START_SECOND), Text(IDC_END_HOUR),
            Text(IDC_END_MINUTE), Text(IDC_END_SECOND), Text(IDC_WIDTH)};
}

}  // namespace kal::gui
