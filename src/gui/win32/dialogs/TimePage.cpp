/*
 * Shows an hour and a minute edit as a child dialog and gives their texts back unchecked. Create
 * passes the object along with WM_INITDIALOG; Proc stores it in the window and sends later
 * messages to Handle. A step of the minute's up-down is announced before it happens, and Handle
 * uses that moment to adjust the hour.
 */
#include "TimePage.h"

#include <algorithm>

#include "../Text.h"
#include "ListTools.h"

namespace kal::win32 {

namespace {
constexpr COLORREF kPageColour = RGB(250, 250, 250);
}

TimePage::~TimePage() {
    // When the parent has already destroyed the page, WM_NCDESTROY has cleared m_hwnd and this is
    // skipped. The brush goes last because the window paints with it.
    if (m_hwnd) DestroyWindow(m_hwnd);
    if (m_background) DeleteObject(m_background);
}

bool TimePage::Create(int templateId, HWND parent, const std::string& hour, const std::string& minute) {
    m_background = CreateSolidBrush(kPageColour);
    m_hwnd = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent, &Proc,
                                reinterpret_cast<LPARAM>(this));
    if (!m_hwnd) return false;
    SendDlgItemMessageW(m_hwnd, IDC_W_HOUR_SPIN, UDM_SETRANGE32, 0, 23);
    SendDlgItemMessageW(m_hwnd, IDC_W_MINUTE_SPIN, UDM_SETRANGE32, 0, 59);
    // The texts as the program gave them, after the ranges (which may rewrite the buddies).
    SetItemText(m_hwnd, IDC_W_HOUR_EDIT, hour);
    SetItemText(m_hwnd, IDC_W_MINUTE_EDIT, minute);
    return true;
}

std::string TimePage::Hour() const { return ItemText(m_hwnd, IDC_W_HOUR_EDIT); }

std::string TimePage::Minute() const { return ItemText(m_hwnd, IDC_W_MINUTE_EDIT); }

INT_PTR CALLBACK TimePage::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        return TRUE;
    }
    // Null for messages sent before WM_INITDIALOG, such as WM_SETFONT; those get the default
    // handling.
    auto* self = reinterpret_cast<TimePage*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? self->Handle(msg, wp, lp) : FALSE;
}

INT_PTR TimePage::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NCDESTROY:  // destroyed with the dialog
        m_hwnd = nullptr;
        return FALSE;
    case WM_CTLCOLORDLG:
        // The colour messages are an exception among dialog messages: the brush is the return
        // value itself, not DWLP_MSGRESULT.
        return reinterpret_cast<INT_PTR>(m_background);
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(m_background);
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->idFrom == IDC_W_MINUTE_SPIN && header->code == UDN_DELTAPOS) {
            const auto* change = reinterpret_cast<const NMUPDOWN*>(lp);
            CarryIntoHour(change->iPos, change->iDelta);
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, 0);  // the up-down goes on with its own step
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

void TimePage::CarryIntoHour(int pos, int delta) {
    // An hour that is not a valid hour is left as typed: OK reports it.
    int hour = 0;
    // An hour such as 24 stops here, so the minute still steps but nothing is carried.
    if (!listtools::DigitField(Hour(), hour) || hour > 23) return;
    const int next = listtools::CarryHour(hour, std::clamp(pos, 0, 59), delta);
    if (next != hour) SetItemText(m_hwnd, IDC_W_HOUR_EDIT, std::to_string(next));
}

}  // namespace kal::win32
