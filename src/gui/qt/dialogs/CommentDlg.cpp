#include "CommentDlg.h"

namespace kal::gui {

namespace {
using K = ControlKind;

constexpr ControlTemplate kControls[] = {
    {CommentDlg::IDC_ADD, K::Radio, "追加", 7, 7, 28, 10},
    {CommentDlg::IDC_REMOVE, K::Radio, "削除", 36, 7, 30, 10},
    {CommentDlg::IDC_INNER, K::Check, "内側", 75, 7, 28, 10},
    {CommentDlg::IDC_FROM, K::Edit, "", 7, 22, 40, 14},
    {0, K::Text, "-", 52, 25, 8, 8},
    {CommentDlg::IDC_TO, K::Edit, "", 60, 22, 40, 14},
    {IDOK, K::DefaultButton, "OK", 105, 7, 50, 14},
    {IDCANCEL, K::Button, "ｷｬﾝｾﾙ", 105, 24, 50, 14},
};
}  // namespace

CommentDlg::CommentDlg(AcceptFn<CommentFields> onOk, QWidget* parent)
    : EditDialog(QStringLiteral("//の追加（削除）"), 162, 45, kControls, parent) {
    const CommentFields initial;
    SetChecked(initial.mode == 1 ? IDC_REMOVE : IDC_ADD, true);
    SetChecked(IDC_INNER, initial.inner);
    SetText(IDC_FROM, initial.from);
    SetText(IDC_TO, initial.to);
    FocusAndSelect(IDC_FROM);
    SetCheck([this, onOk = std::move(onOk)] { return !onOk || onOk(Fields()); });
}

CommentFields CommentDlg::Fields() const {
    return {IsChecked(IDC_REMOVE) ? 1 : 0, IsChecked(IDC_INNER), Text(IDC_FROM), Text(IDC_TO)};
}

}  // namespace kal::gui
