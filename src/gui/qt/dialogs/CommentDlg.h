// "//の追加（削除）": add or remove the comment mark on a range of list lines.
#pragma once

#include "EditDialog.h"
#include "View.h"

namespace kal::gui {

class CommentDlg : public EditDialog {
public:
    explicit CommentDlg(AcceptFn<CommentFields> onOk, QWidget* parent = nullptr);
    CommentFields Fields();
};

}  // namespace kal::gui
