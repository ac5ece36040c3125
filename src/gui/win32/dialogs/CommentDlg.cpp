#include "CommentDlg.h"

namespace kal::win32 {

// The template's ids are the ones the shared field handling uses.
static_assert(IDC_W_ADD == dialog_fields::kAdd && IDC_W_REMOVE == dialog_fields::kRemove &&
              IDC_W_INNER == dialog_fields::kInner && IDC_W_FROM == dialog_fields::kFrom &&
              IDC_W_TO == dialog_fields::kTo);

bool CommentDlg::OnInit() {
    dialog_fields::ShowComment(CommentFields{}, Access());
    FocusAndSelect(dialog_fields::kCommentFirst);
    return false;
}

bool CommentDlg::Accept() { return !m_onOk || m_onOk(dialog_fields::ReadComment(Access())); }

}  // namespace kal::win32
