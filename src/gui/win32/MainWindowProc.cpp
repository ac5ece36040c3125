// The main window's messages, each handed to the matching handler of the logic.
#include <vector>

#include "MainWindow.h"
#include "Text.h"

namespace kal::win32 {

namespace {
constexpr UINT kTrayCallback = WM_USER + 100;  // 1124
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kFlushDeferred = WM_APP + 17;  // deferred calls, and a tick at once
constexpr UINT kAboutCommand = 16;

// Buttons whose clicks the logic handles as commands.
bool IsButtonCommand(int id) {
    switch (id) {
    case IDC_W_COUNTDOWN_RADIO:
    case IDC_W_30M:
    case IDC_W_1H:
    case IDC_W_1H30M:
    case IDC_W_SETTIME_RADIO:
    case IDC_W_SET:
    case IDC_W_LINK:
    case IDC_W_STARTUP:
        return true;
    default:
        return false;
    }
}

bool IsMenuCommand(int id) {
    return (id >= ID_SET_TO_NOW && id <= ID_HIBERNATE_MODE) || (id >= ID_REPLACE_LINK_FILE_MENU && id <= ID_QUIT);
}
}  // namespace

INT_PTR CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<MainWindow*>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        self->m_hwnd = hwnd;
        self->OnInitWindow();
        return TRUE;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? self->Handle(msg, wp, lp) : FALSE;
}

void MainWindow::OnInitWindow() {
    LookUpControls();
    // The system menu: no restore, size or maximise; the About entry at the end.
    if (HMENU menu = GetSystemMenu(m_hwnd, FALSE)) {
        DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
        const std::wstring about = ResourceString(IDS_ABOUT_MENU);
        if (!about.empty()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, kAboutCommand, about.c_str());
        }
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    m_iconLarge = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    m_iconSmall = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_iconLarge));
    SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_iconSmall));
}

INT_PTR MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == m_taskbarCreated && m_taskbarCreated != 0) {
        ReaddTrayIcon();
        return FALSE;
    }
    if (!m_dlg) return FALSE;
    switch (msg) {
    case WM_TIMER:
        if (wp != kTickTimer) return FALSE;
        OnTickTimer();
        return TRUE;
    case kFlushDeferred:
        FlushDeferred();
        return TRUE;
    case WM_TIMECHANGE:
    case WM_SETTINGCHANGE:
        // The clock was set, or the time zone may have changed: the zone is read
        // again, and a tick at once catches up with what fell due.
        if (m_timeChangeSink) m_timeChangeSink();
        // The timer was set on the old clock: what it is set for no longer says when it fires.
        m_timerDueMs = -1;
        m_timerNextMs = -1;
        TickAtOnce();
        return FALSE;
    case WM_SHOWWINDOW:
    case WM_SIZE:
        // Shown, hidden, minimised or restored: the clock label's ticks start or stop.
        // A window coming on screen shows the logic's last texts before it paints.
        if ((msg == WM_SHOWWINDOW && wp) || (msg == WM_SIZE && wp != SIZE_MINIMIZED)) ShowPendingTexts();
        TickAtOnce();
        return FALSE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wp), HIWORD(wp)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->idFrom == IDC_W_MINUTE_SPIN && header->code == UDN_DELTAPOS) {
            const auto* change = reinterpret_cast<const NMUPDOWN*>(lp);
            Deliver([this, pos = change->iPos, delta = change->iDelta] { m_dlg->OnMinuteSpinDelta(pos, delta); });
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, 0);  // the up-down goes on with its own step
            return TRUE;
        }
        return FALSE;
    }
    case WM_CONTEXTMENU:
        // The logic reads the cursor and the controls' places and picks the menu.
        Deliver([this] { m_dlg->OnContextMenu(); });
        return TRUE;
    case kFolderChanged:
        m_folderChangePosted = false;
        Deliver([this] { m_dlg->OnListFolderChanged(); });
        return TRUE;
    case kTrayCallback:
        Deliver([this, event = static_cast<int>(LOWORD(lp))] { m_dlg->OnTrayNotify(event); });
        return TRUE;
    case WM_POWERBROADCAST:
        // What is to be done before a sleep (closing the list's CLOSE program) is done
        // at once, also inside a blocking wait: Windows sleeps once this returns.
        if (wp == PBT_APMSUSPEND || wp == PBT_APMSTANDBY) {
            if (m_powerSink) m_powerSink(wp, lp);
        } else {
            Deliver([this, wp, lp] {
                if (m_powerSink) m_powerSink(wp, lp);
            });
        }
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_COPYDATA:
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, m_copyDataSink && m_copyDataSink(wp, lp) ? TRUE : FALSE);
        return TRUE;
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == kAboutCommand) {
            Deliver([this] { m_dlg->OnSysCommand(kAboutCommand); });
            return TRUE;
        }
        return FALSE;
    case WM_MOVE:
        m_dlg->OnMove();
        return FALSE;
    case WM_LBUTTONDBLCLK:
        Deliver([this] { m_dlg->OnLButtonDblClk(); });
        return TRUE;
    case WM_CLOSE:
        // The logic saves, removes the tray icon and ends the run itself.
        Deliver([this] {
            if (!m_quitRequested && m_dlg) m_dlg->OnClose();
        });
        return TRUE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wp));
        return TRUE;
    case WM_CTLCOLORSTATIC:
        return OnColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_DPICHANGED: {
        // Moved to a screen of another scaling: the size Windows suggests for it.
        const auto* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(m_hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_QUERYDRAGICON:
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(m_iconLarge));
        return TRUE;
    default:
        return FALSE;
    }
}

bool MainWindow::OnCommand(int id, int code) {
    // What the user changes in the controls is kept for the logic to read.
    if (code == EN_CHANGE && (id == IDC_W_HOUR_EDIT || id == IDC_W_MINUTE_EDIT)) {
        OnEditChanged(id);
        return true;
    }
    if (code == BN_CLICKED) OnButtonClicked(id);
    if (IsButtonCommand(id)) {
        if (code != BN_CLICKED) return false;
        Deliver([this, id] { m_dlg->OnCommand(id); });
        return true;
    }
    // The commands of the menus, also when they come as command messages
    // (keyboard tools, automation).
    if (IsMenuCommand(id) && (code == 0 || code == 1)) {
        Deliver([this, id] { m_dlg->OnCommand(id); });
        return true;
    }
    if (code == EN_SETFOCUS && id == IDC_W_HOUR_EDIT) {
        Deliver([this] { m_dlg->OnHourEditFocus(); });
        return true;
    }
    if (code == EN_SETFOCUS && id == IDC_W_MINUTE_EDIT) {
        Deliver([this] { m_dlg->OnMinuteEditFocus(); });
        return true;
    }
    // Escape (IDCANCEL) and Enter without a default button (IDOK) do not end the
    // window: it closes through its close button or the tray menu.
    return id == IDCANCEL || id == IDOK;
}

void MainWindow::OnDropFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        std::wstring path(length + 1, L'\0');
        const UINT got = DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(got);
        if (!path.empty()) paths.push_back(Utf8(path));
    }
    DragFinish(drop);
    if (!paths.empty()) Deliver([this, paths] { m_dlg->OnDropFiles(paths); });
}

INT_PTR MainWindow::OnColorStatic(HDC dc, HWND control) {
    if (control == Item(IDC_W_CLOCK)) {
        // The colours the dialog would give it, without its look-up of the theme
        // (a call to the system on each of the clock's seconds under Wine).
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    if (control != Item(IDC_W_INDICATOR) || !m_indicatorBrush) return FALSE;
    SetBkColor(dc, RGB(m_indicatorColour->r, m_indicatorColour->g, m_indicatorColour->b));
    return reinterpret_cast<INT_PTR>(m_indicatorBrush);
}

}  // namespace kal::win32
