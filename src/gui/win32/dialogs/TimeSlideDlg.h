// Slides the times of timed list lines (template 132).
#pragma once

#include "ModalDialog.h"

namespace kal::win32 {

class TimeSlideDlg : public ModalDialog {
public:
    explicit TimeSlideDlg(const AcceptFn<SlideFields>& onOk) : ModalDialog(IDD_TIME_SLIDE), m_onOk(onOk) {}

protected:
    bool OnInit() override;
    bool Accept() override;

private:
    const AcceptFn<SlideFields>& m_onOk;
};

}  // namespace kal::win32
