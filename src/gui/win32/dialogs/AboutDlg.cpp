#include "AboutDlg.h"

namespace kal::win32 {

bool AboutDlg::OnInit() {
    // The icon at the size of the system's large icons, crisp at any scaling.
    HWND picture = nullptr;
    for (HWND child = GetWindow(Hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) picture = child;
    }
    if (picture) {
        const int size = GetSystemMetrics(SM_CXICON);
        auto* icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, LR_SHARED));
        if (icon) SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    return true;
}

}  // namespace kal::win32
