// The wheel waits (template 137): three edits, checked by the program on OK.
#pragma once

#include "ModalDialog.h"

namespace kal::win32 {

class WheelWaitDlg : public ModalDialog {
public:
    WheelWaitDlg(const WaitFields& initial, const AcceptFn<WaitFields>& onOk)
        : ModalDialog(IDD_WHEEL_WAIT), m_initial(initial), m_onOk(onOk) {}

protected:
    bool OnInit() override;
    bool Accept() override;

private:
    WaitFields m_initial;
    const AcceptFn<WaitFields>& m_onOk;
};

}  // namespace kal::win32
