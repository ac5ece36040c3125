// "指定時間をスライドさせる": shift the times of the list lines between a start
// and an end value by a number of seconds.
#pragma once

#include "EditDialog.h"
#include "View.h"

namespace kal::gui {

class TimeSlideDlg : public EditDialog {
public:
    explicit TimeSlideDlg(AcceptFn<SlideFields> onOk, QWidget* parent = nullptr);
    SlideFields Fields();
};

}  // namespace kal::gui
