// "指定時間をスライドさせる": shift the times of the list lines between a start
// and an end value by a number of seconds.
#pragma once

#include "EditDialog.h"
#include "View.h"

namespace kal::gui {

class TimeSlideDlg : public EditDialog {
public:
    enum : int {
        IDC_START_HOUR = 1016,
        IDC_START_MINUTE = 1017,
        IDC_START_SECOND = 1018,
        IDC_END_HOUR = 1019,
        IDC_END_MINUTE = 1020,
        IDC_END_SECOND = 1021,
        IDC_WIDTH = 1022,
    };

    explicit TimeSlideDlg(AcceptFn<SlideFields> onOk, QWidget* parent = nullptr);
    SlideFields Fields() const;
};

}  // namespace kal::gui
