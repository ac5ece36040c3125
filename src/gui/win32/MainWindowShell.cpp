// The tray icon, popup menus, message boxes and the keyboard state, as the
// View port offers them.
#include <cwchar>

#include "KalvorethDlg.h"
#include "MainWindow.h"
#include "Text.h"

namespace kal::win32 {

namespace {
constexpr UINT kTrayId = 1;
constexpr UINT kTrayCallback = WM_USER + 100;  // 1124

int TrayResource(int iconId) { return iconId == IDI_APP_QUIT ? IDI_APP_QUIT : IDI_APP; }
}  // namespace

// ---- tray ----

bool MainWindow::SendTray(DWORD message, int iconId, const std::string& tip, bool withIcon) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_hwnd;
    data.uID = kTrayId;
    HICON icon = nullptr;
    if (message != NIM_DELETE) {
        data.uFlags = NIF_MESSAGE | NIF_TIP;
        data.uCallbackMessage = kTrayCallback;
        // The icon goes with the record only when it is new to the shell: handing
        // it over costs the shell a copy of its pixels, each minute the tip changes.
        if (withIcon) {
            icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TrayResource(iconId)),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
            data.uFlags |= NIF_ICON;
            data.hIcon = icon;
        }
        // The tip is cut to what the record holds (the logic keeps it to 63 characters).
        const std::wstring wide = Wide(tip);
        wcsncpy(data.szTip, wide.c_str(), sizeof data.szTip / sizeof data.szTip[0] - 1);
    }
    const bool accepted = Shell_NotifyIconW(message, &data) != FALSE;
    // The shell keeps its own copy of the icon.
    if (icon) DestroyIcon(icon);
    return accepted;
}

bool MainWindow::TrayAdd(int iconId, const std::string& tip) {
    m_trayIconId = iconId;
    m_trayTip = tip;
    m_trayAdded = SendTray(NIM_ADD, iconId, tip, true);
    m_trayIconShown = m_trayAdded;
    return m_trayAdded;
}

bool MainWindow::TrayModify(int iconId, const std::string& tip) {
    const bool withIcon = !m_trayIconShown || iconId != m_trayIconId;
    m_trayIconId = iconId;
    m_trayTip = tip;
    const bool accepted = SendTray(NIM_MODIFY, iconId, tip, withIcon);
    // A refused change leaves the shell's icon unknown: the next one sends it again.
    m_trayIconShown = accepted;
    return accepted;
}

bool MainWindow::TrayDelete() {
    const bool wasAdded = m_trayAdded;
    m_trayAdded = false;
    m_trayIconShown = false;
    return SendTray(NIM_DELETE, 0, {}, false) || !wasAdded;
}

void MainWindow::ReaddTrayIcon() {
    // The shell restarted and lost the icon: without it a window hidden in the
    // tray could not be reached again.
    if (m_trayAdded) {
        m_trayIconShown = SendTray(NIM_ADD, m_trayIconId, m_trayTip, true);
        return;
    }
    // A tray that was not there when the logic asked for it has come: the logic
    // adds its icon now.
    if (m_dlg) Deliver([this] { m_dlg->OnTrayHostChanged(true); });
}

// ---- menus and messages ----

Point MainWindow::CursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

int MainWindow::TrackPopupMenu(const std::vector<MenuItem>& items, Point at) {
    if (items.empty()) return 0;
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    for (const MenuItem& item : items)
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.id), Wide(item.text).c_str());
    // Centred on the point, tracking the right button too; the choice is returned.
    const UINT flags = TPM_CENTERALIGN | TPM_VCENTERALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY;
    WatchNestedInput();
    TickAtOnce();  // the menu's loop ticks from its start
    const BOOL chosen = ::TrackPopupMenu(menu, flags, at.x, at.y, 0, m_hwnd, nullptr);
    // Lets a menu opened from the tray close properly on the next click elsewhere.
    PostMessageW(m_hwnd, WM_NULL, 0, 0);
    DestroyMenu(menu);
    return static_cast<int>(chosen);
}

int MainWindow::MessageBox(const std::string& text, unsigned flags) {
    const std::wstring caption = Wide(WindowText(m_hwnd));
    const int answer = MessageBoxW(ModalOwner(), Wide(text).c_str(), caption.c_str(), flags);
    // 0: the box could not open, or the run was ended from outside: the last choice.
    if (answer != 0) return answer;
    switch (flags & 0xFu) {
    case MB_OKCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

// ---- keyboard ----

bool MainWindow::IsCtrlDown() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

bool MainWindow::IsShiftDown() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

// ---- the list's folder ----

bool MainWindow::WatchFolderOf(const std::string& file) {
    StopWatchingFolder();
    std::wstring folder = Wide(file);
    const std::size_t cut = folder.find_last_of(L"\\/");
    folder = cut == std::wstring::npos ? L"." : folder.substr(0, cut);
    if (!folder.empty() && folder.back() == L':') folder += L'\\';
    m_folderChange = FindFirstChangeNotificationW(
        folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (m_folderChange == INVALID_HANDLE_VALUE) return false;
    m_folderStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_folderStop) m_folderThread = CreateThread(nullptr, 64 * 1024, &FolderWatchThread, this,
                                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!m_folderThread) {
        StopWatchingFolder();
        return false;
    }
    return true;
}

DWORD WINAPI MainWindow::FolderWatchThread(void* context) {
    auto* self = static_cast<MainWindow*>(context);
    const HANDLE handles[] = {self->m_folderStop, self->m_folderChange};
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        // Set again before the post: a change after it signals anew.
        if (!FindNextChangeNotification(self->m_folderChange)) break;
        if (!self->m_folderChangePosted.exchange(true)) PostMessageW(self->m_hwnd, kFolderChanged, 0, 0);
    }
    return 0;
}

void MainWindow::StopWatchingFolder() {
    if (m_folderThread) {
        SetEvent(m_folderStop);
        WaitForSingleObject(m_folderThread, INFINITE);
        CloseHandle(m_folderThread);
        m_folderThread = nullptr;
    }
    if (m_folderStop) CloseHandle(m_folderStop);
    m_folderStop = nullptr;
    if (m_folderChange != INVALID_HANDLE_VALUE) FindCloseChangeNotification(m_folderChange);
    m_folderChange = INVALID_HANDLE_VALUE;
}

}  // namespace kal::win32
