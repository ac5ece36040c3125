// The About box (template 100): the icon, the version, OK.
#pragma once

#include "ModalDialog.h"

namespace kal::win32 {

class AboutDlg : public ModalDialog {
public:
    AboutDlg() : ModalDialog(IDD_ABOUT) {}

protected:
    bool OnInit() override;
};

}  // namespace kal::win32
