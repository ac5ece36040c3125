#include "CommentDlg.h"

namespace kal::gui {

namespace {
using K = ControlKind;
using namespace dialog_fields;

constexpr ControlTemplate kControls[] = {
    {kAdd, K::Radio, "追加", 7, 7, 28, 10},
    {kRemove, K::Radio, "削除", 36, 7, 30, 10},
    {kInner, K::Check, "内側", 75, 7, 28, 10},
    {kFrom, K::Edit, "", 7, 22, 40, 14},
    {0, K::Text, "-", 52, 25, 8, 8},
    {kTo, K::Edit, "", 60, 22, 40, 14},
    {IDOK, K::DefaultButton, "OK", 105, 7, 50, 14},
    {IDCANCEL, K::Button, "ｷｬﾝｾﾙ", 105, 24, 50, 14},
};
}  // namespace

CommentDlg::CommentDlg(AcceptFn<CommentFields> onOk, QWidget* parent)
    : EditDialog(QStringLiteral("//の追加（削除）"), 162, 45, kControls, parent) {
    dialog_fields::ShowComment(CommentFields{}, Access());
    FocusAndSelect(dialog_fields::kCommentFirst);
    SetCheck([this, onOk = std::move(onOk)] { return !onOk || onOk(Fields()); });
}

CommentFields CommentDlg::Fields() { return dialog_fields::ReadComment(Access()); }

}  // namespace kal::gui
