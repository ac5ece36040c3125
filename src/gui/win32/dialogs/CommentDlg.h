// Adds or removes "//" on a range of list lines (template 133).
#pragma once

#include "ModalDialog.h"

namespace kal::win32 {

class CommentDlg : public ModalDialog {
public:
    explicit CommentDlg(const AcceptFn<CommentFields>& onOk) : ModalDialog(IDD_COMMENT), m_onOk(onOk) {}

protected:
    bool OnInit() override;
    bool Accept() override;

private:
    const AcceptFn<CommentFields>& m_onOk;
};

}  // namespace kal::win32
