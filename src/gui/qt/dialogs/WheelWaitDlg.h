// "ホイールイベント待機時間の設定": the three wheel waits (start with the PC,
// resume from hibernation, ordinary start), each as typed, in seconds.
#pragma once

#include "EditDialog.h"
#include "View.h"

namespace kal::gui {

class WheelWaitDlg : public EditDialog {
public:
    enum : int { IDC_STARTUP_WAIT = 1026, IDC_RESUME_WAIT = 1027, IDC_NORMAL_WAIT = 1028 };

    WheelWaitDlg(const WaitFields& initial, AcceptFn<WaitFields> onOk, QWidget* parent = nullptr);
    WaitFields Fields() const;
};

}  // namespace kal::gui
