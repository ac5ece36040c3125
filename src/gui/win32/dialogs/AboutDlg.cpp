#include "AboutDlg.h"

#include <algorithm>
#include <vector>

namespace kal::win32 {

namespace {
RECT ChildRect(HWND dialog, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Width of the control's text in the dialog's font.
int TextWidth(HWND control) {
    wchar_t text[128] = {};
    const int length = GetWindowTextW(control, text, 128);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, length, &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}
}  // namespace

bool AboutDlg::OnInit() {
    std::vector<HWND> texts;
    HWND picture = nullptr;
    for (HWND child = GetWindow(Hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(child, cls, 16);
        if (lstrcmpiW(cls, L"Static") != 0) continue;
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) picture = child;
        else texts.push_back(child);
    }
    // The icon at the size of the system's large icons, crisp at any scaling.
    if (picture) {
        const int size = GetSystemMetrics(SM_CXICON);
        auto* icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, LR_SHARED));
        if (icon) SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }

    // The version line is wider in some fonts than its room in the template: the
    // texts get their full width, and OK (and the right edge) move along.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(Hwnd(), &unit);
    const int gap = unit.right;  // 4 dialog units
    HWND ok = GetDlgItem(Hwnd(), IDOK);
    RECT okRect = ChildRect(Hwnd(), ok);
    int right = okRect.right;
    for (HWND text : texts) {
        RECT r = ChildRect(Hwnd(), text);
        const int width = std::max<int>(r.right - r.left, TextWidth(text) + 2);
        SetWindowPos(text, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        // OK stays beside the texts that share its row.
        if (r.top < okRect.bottom && r.left + width + gap > okRect.left) {
            const int shift = r.left + width + gap - okRect.left;
            OffsetRect(&okRect, shift, 0);
            SetWindowPos(ok, nullptr, okRect.left, okRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        right = std::max<int>({right, okRect.right, static_cast<int>(r.left + width)});
    }
    RECT client{};
    GetClientRect(Hwnd(), &client);
    const int margin = gap * 7 / 4;  // 7 dialog units
    if (right + margin > client.right) {
        RECT frame{};
        GetWindowRect(Hwnd(), &frame);
        SetWindowPos(Hwnd(), nullptr, 0, 0, frame.right - frame.left + right + margin - client.right,
                     frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    return true;
}

}  // namespace kal::win32
