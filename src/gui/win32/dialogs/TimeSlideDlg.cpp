#include "TimeSlideDlg.h"

namespace kal::win32 {

// The template's ids are the ones the shared field handling uses.
static_assert(IDC_W_START_HOUR == dialog_fields::kStartHour && IDC_W_START_MINUTE == dialog_fields::kStartMinute &&
              IDC_W_START_SECOND == dialog_fields::kStartSecond && IDC_W_END_HOUR == dialog_fields::kEndHour &&
              IDC_W_END_MINUTE == dialog_fields::kEndMinute && IDC_W_END_SECOND == dialog_fields::kEndSecond &&
              IDC_W_SLIDE_WIDTH == dialog_fields::kSlideWidth);

bool TimeSlideDlg::OnInit() {
    dialog_fields::ShowSlide(SlideFields{}, Access());
    FocusAndSelect(dialog_fields::kSlideFirst);
    return false;
}

bool TimeSlideDlg::Accept() { return !m_onOk || m_onOk(dialog_fields::ReadSlide(Access())); }

}  // namespace kal::win32
