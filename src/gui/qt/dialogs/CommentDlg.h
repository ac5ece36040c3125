// "//の追加（削除）": add or remove the comment mark on a range of list lines.
#pragma once

#include "EditDialog.h"
#include "View.h"

namespace kal::gui {

class CommentDlg : public EditDialog {
public:
    enum : int { IDC_ADD = 1001, IDC_REMOVE = 1005, IDC_INNER = 1023, IDC_FROM = 1024, IDC_TO = 1025 };

    explicit CommentDlg(AcceptFn<CommentFields> onOk, QWidget* parent = nullptr);
    CommentFields Fields() const;
};

}  // namespace kal::gui
