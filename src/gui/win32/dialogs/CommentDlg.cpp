/*
 * Starts from the default CommentFields and, on OK, hands the typed values to the callback, whose
 * false keeps the dialog open.
 */
#include "CommentDlg.h"

namespace kal::win32 {

bool CommentDlg::OnInit() {
    const CommentFields initial;
    SetChecked(initial.mode == 1 ? IDC_W_REMOVE : IDC_W_ADD, true);
    SetChecked(IDC_W_INNER, initial.inner);
    SetText(IDC_W_FROM, initial.from);
    SetText(IDC_W_TO, initial.to);
    FocusAndSelect(IDC_W_FROM);
    // False keeps the focus just set; true would let Windows choose it.
    return false;
}

bool CommentDlg::Accept() {
    CommentFields typed;
    typed.mode = IsChecked(IDC_W_REMOVE) ? 1 : 0;
    typed.inner = IsChecked(IDC_W_INNER);
    typed.from = Text(IDC_W_FROM);
    typed.to = Text(IDC_W_TO);
    return !m_onOk || m_onOk(typed);
}

}  // namespace kal::win32
