/*
 * Fills the seven edits from a default SlideFields on each start and, on OK, passes their texts
 * unconverted to the caller's check, whose answer decides whether the dialog ends.
 */
#include "TimeSlideDlg.h"

namespace kal::win32 {

bool TimeSlideDlg::OnInit() {
    const SlideFields initial;
    SetText(IDC_W_START_HOUR, initial.startHour);
    SetText(IDC_W_START_MINUTE, initial.startMinute);
    SetText(IDC_W_START_SECOND, initial.startSecond);
    SetText(IDC_W_END_HOUR, initial.endHour);
    SetText(IDC_W_END_MINUTE, initial.endMinute);
    SetText(IDC_W_END_SECOND, initial.endSecond);
    SetText(IDC_W_SLIDE_WIDTH, initial.width);
    // Comes after the texts are set, so the selection covers the final hour; false then keeps the
    // dialog manager from moving the focus.
    FocusAndSelect(IDC_W_START_HOUR);
    return false;
}

bool TimeSlideDlg::Accept() {
    SlideFields typed;
    typed.startHour = Text(IDC_W_START_HOUR);
    typed.startMinute = Text(IDC_W_START_MINUTE);
    typed.startSecond = Text(IDC_W_START_SECOND);
    typed.endHour = Text(IDC_W_END_HOUR);
    typed.endMinute = Text(IDC_W_END_MINUTE);
    typed.endSecond = Text(IDC_W_END_SECOND);
    typed.width = Text(IDC_W_SLIDE_WIDTH);
    return !m_onOk || m_onOk(typed);
}

}  // namespace kal::win32
