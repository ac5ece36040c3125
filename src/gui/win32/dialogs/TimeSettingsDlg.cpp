/*
 * Hosts two time pages under one tab control and hands all four texts to the caller's check on OK.
 * Both pages exist for the whole run and switching tabs only shows one and hides the other, so
 * texts typed on the hidden page are kept and still reach Accept.
 */
#include "TimeSettingsDlg.h"

#include "../Text.h"

namespace kal::win32 {

namespace {
// Where the pages sit in the dialog, in pixels at 96 dots per inch.
constexpr int kPageLeft = 13, kPageTop = 32;

void InsertTab(HWND tabs, int index, const wchar_t* text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text);
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
}  // namespace

bool TimeSettingsDlg::OnInit() {
    m_switchPage.Create(IDD_SWITCH_PAGE, Hwnd(), m_initial.switchHour, m_initial.switchMinute);
    m_nonStartPage.Create(IDD_NONSTART_PAGE, Hwnd(), m_initial.nonStartHour, m_initial.nonStartMinute);

    RECT client{};
    // A client rectangle starts at 0,0, so right and bottom serve as the page's width and height
    // below.
    GetClientRect(m_switchPage.Hwnd(), &client);
    const int dpi = WindowDpi(Hwnd());
    // At 120 dots per inch the offsets 13 and 32 become 16 and 40.
    const int left = MulDiv(kPageLeft, dpi, 96);
    const int top = MulDiv(kPageTop, dpi, 96);
    HWND tabs = GetDlgItem(Hwnd(), IDC_W_TABS);
    for (HWND page : {m_switchPage.Hwnd(), m_nonStartPage.Hwnd()}) {
        // Above the tab control, so that the control does not paint over them.
        SetWindowPos(page, HWND_TOP, left, top, client.right, client.bottom, SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    InsertTab(tabs, 0, L"切替時刻");
    InsertTab(tabs, 1, L"非起動時刻");
    // Needs the tabs in place: without a selection TCM_GETCURSEL gives -1 and both pages stay
    // hidden.
    ShowSelectedPage();
    return true;
}

void TimeSettingsDlg::ShowSelectedPage() {
    const LRESULT selected = SendDlgItemMessageW(Hwnd(), IDC_W_TABS, TCM_GETCURSEL, 0, 0);
    ShowWindow(m_switchPage.Hwnd(), selected == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(m_nonStartPage.Hwnd(), selected == 1 ? SW_SHOW : SW_HIDE);
}

bool TimeSettingsDlg::OnMessage(UINT msg, WPARAM, LPARAM lp, INT_PTR& result) {
    if (msg != WM_NOTIFY) return false;
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    if (header->idFrom != IDC_W_TABS || header->code != TCN_SELCHANGE) return false;
    // TCN_SELCHANGE comes after the change, so the new tab is the one read.
    ShowSelectedPage();
    SetWindowLongPtrW(Hwnd(), DWLP_MSGRESULT, 0);
    result = TRUE;
    return true;
}

bool TimeSettingsDlg::Accept() {
    const TimeSettingsFields typed{m_switchPage.Hour(), m_switchPage.Minute(), m_nonStartPage.Hour(),
                                   m_nonStartPage.Minute()};
    // Without a check OK always ends the dialog. m_onOk is a reference, so the caller's function
    // must outlive the dialog.
    return !m_onOk || m_onOk(typed);
}

}  // namespace kal::win32
