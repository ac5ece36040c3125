#include "WheelWaitDlg.h"

namespace kal::gui {

namespace {
using K = ControlKind;

// Labels on the left, the edits in one column with "sec" after each, OK and ｷｬﾝｾﾙ on the right.
constexpr ControlTemplate kControls[] = {
    {0, K::Text, "スタートアップ起動時", 7, 10, 62, 8},
    {WheelWaitDlg::IDC_STARTUP_WAIT, K::Edit, "", 71, 7, 34, 14, 7},
    {0, K::Text, "sec", 108, 10, 12, 8},
    {0, K::Text, "休止状態復帰時", 7, 28, 62, 8},
    {WheelWaitDlg::IDC_RESUME_WAIT, K::Edit, "", 71, 25, 34, 14, 7},
    {0, K::Text, "sec", 108, 28, 12, 8},
    {0, K::Text, "通常起動時", 7, 46, 62, 8},
    {WheelWaitDlg::IDC_NORMAL_WAIT, K::Edit, "", 71, 43, 34, 14, 3},
    {0, K::Text, "sec", 108, 46, 12, 8},
    {IDOK, K::DefaultButton, "OK", 126, 7, 50, 14},
    {IDCANCEL, K::Button, "ｷｬﾝｾﾙ", 126, 24, 50, 14},
};
}  // namespace

WheelWaitDlg::WheelWaitDlg(const WaitFields& initial, AcceptFn<WaitFields> onOk, QWidget* parent)
    : EditDialog(QStringLiteral("ホイールイベント待機時間の設定"), 183, 63, kControls, parent) {
    SetText(IDC_STARTUP_WAIT, initial.startup);
    SetText(IDC_RESUME_WAIT, initial.resume);
    SetText(IDC_NORMAL_WAIT, initial.normal);
    FocusAndSelect(IDC_STARTUP_WAIT);
    SetCheck([this, onOk = std::move(onOk)] { return !onOk || onOk(Fields()); });
}

WaitFields WheelWaitDlg::Fields() const {
    return {Text(IDC_STARTUP_WAIT), Text(IDC_RESUME_WAIT), Text(IDC_NORMAL_WAIT)};
}

}  // namespace kal::gui
