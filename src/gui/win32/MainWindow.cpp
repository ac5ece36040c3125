// The main window's controls and the window itself, as the View port sees them.
#include "MainWindow.h"

#include "Text.h"

namespace kal::win32 {

namespace {
constexpr UINT_PTR kTickTimer = 1;

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

MainWindow::~MainWindow() {
    if (m_hwnd) DestroyWindow(m_hwnd);
    if (m_indicatorBrush) DeleteObject(m_indicatorBrush);
    if (m_iconLarge) DestroyIcon(m_iconLarge);
    if (m_iconSmall) DestroyIcon(m_iconSmall);
}

bool MainWindow::Create() {
    m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    m_hwnd = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, &Proc,
                                reinterpret_cast<LPARAM>(this));
    return m_hwnd != nullptr;
}

int MainWindow::RunMessageLoop() {
    MSG msg{};
    BOOL got = 0;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        if (IsDialogMessageW(m_hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

// ---- controls ----

std::string MainWindow::GetItemText(int id) { return ItemText(m_hwnd, id); }

void MainWindow::SetItemText(int id, const std::string& text) { win32::SetItemText(m_hwnd, id, text); }

int MainWindow::GetRadioIndex() {
    if (IsDlgButtonChecked(m_hwnd, IDC_W_COUNTDOWN_RADIO) == BST_CHECKED) return 0;
    if (IsDlgButtonChecked(m_hwnd, IDC_W_SETTIME_RADIO) == BST_CHECKED) return 1;
    return -1;
}

void MainWindow::SetRadioIndex(int index) {
    SetCheck(IDC_W_COUNTDOWN_RADIO, index == 0);
    SetCheck(IDC_W_SETTIME_RADIO, index == 1);
}

bool MainWindow::GetCheck(int id) { return IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED; }

void MainWindow::SetCheck(int id, bool checked) {
    const UINT state = checked ? BST_CHECKED : BST_UNCHECKED;
    if (IsDlgButtonChecked(m_hwnd, id) != state) CheckDlgButton(m_hwnd, id, state);
}

void MainWindow::SetSpinRange(int id, int lo, int hi) {
    SendDlgItemMessageW(m_hwnd, id, UDM_SETRANGE32, static_cast<WPARAM>(lo), static_cast<LPARAM>(hi));
}

void MainWindow::SetIndicatorColor(Rgb colour) {
    if (m_indicatorColour == colour) return;
    m_indicatorColour = colour;
    if (m_indicatorBrush) DeleteObject(m_indicatorBrush);
    m_indicatorBrush = CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
    InvalidateRect(GetDlgItem(m_hwnd, IDC_W_INDICATOR), nullptr, TRUE);
}

Rgb MainWindow::ButtonFaceColor() {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

Rect MainWindow::ControlScreenRect(int id) {
    RECT r{};
    HWND control = GetDlgItem(m_hwnd, id);
    if (!control || !GetWindowRect(control, &r)) return {};
    return ToRect(r);
}

// ---- the window ----

void MainWindow::SetCaption(const std::string& text) { SetWindowTextIfChanged(m_hwnd, text); }

bool MainWindow::ShowWindow(int nShowCmd) {
    const bool wasVisible = IsWindowVisible(m_hwnd) != FALSE;
    m_hiddenByLogic = nShowCmd == SW_HIDE;
    ::ShowWindow(m_hwnd, nShowCmd);
    if (nShowCmd == SW_SHOW || nShowCmd == SW_SHOWNORMAL) SetForegroundWindow(m_hwnd);
    return wasVisible;
}

bool MainWindow::IsMinimized() { return IsIconic(m_hwnd) != FALSE; }

Point MainWindow::WindowPos() {
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    return {r.left, r.top};
}

void MainWindow::MoveWindow(int x, int y, int width, int height) {
    // The size is given for 96 dots per inch, the layout's scale; the controls
    // grow with the screen's scaling, and so does the frame around them.
    const int dpi = WindowDpi(m_hwnd);
    SetWindowPos(m_hwnd, nullptr, x, y, MulDiv(width, dpi, 96), MulDiv(height, dpi, 96),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect MainWindow::DesktopRect() {
    RECT r{};
    GetWindowRect(GetDesktopWindow(), &r);
    return ToRect(r);
}

void MainWindow::SetForeground() {
    // Also while hidden: a tray menu then closes when the user clicks elsewhere.
    SetForegroundWindow(m_hwnd);
}

void MainWindow::AcceptDropFiles() { DragAcceptFiles(m_hwnd, TRUE); }

void MainWindow::StartTimer(int ms) { SetTimer(m_hwnd, kTickTimer, static_cast<UINT>(ms), nullptr); }

void MainWindow::StopTimer() { KillTimer(m_hwnd, kTickTimer); }

void MainWindow::EndDialog() {
    // The window goes once the loop has ended and the logic has let go of it.
    m_quitRequested = true;
    KillTimer(m_hwnd, kTickTimer);
    ::ShowWindow(m_hwnd, SW_HIDE);
    PostQuitMessage(0);
}

void MainWindow::PostQuit(int code) {
    m_quitRequested = true;
    PostQuitMessage(code);
}

HWND MainWindow::ModalOwner() const {
    return IsWindowVisible(m_hwnd) && !IsIconic(m_hwnd) ? m_hwnd : nullptr;
}

}  // namespace kal::win32
