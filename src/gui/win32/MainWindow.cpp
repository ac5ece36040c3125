// The main window's controls and the window itself, as the View port sees them.
#include "MainWindow.h"

#include "Text.h"

namespace kal::win32 {

namespace {
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kFlushDeferred = WM_APP + 17;

long long WallMs() {
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const auto t = static_cast<long long>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return (t - 116444736000000000LL) / 10000;
}

bool IsInput(UINT m) {
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_LBUTTONDOWN && m <= WM_MOUSELAST) ||
           (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK);
}

// Input anywhere on the thread, in the main loop or in a nested one, asks for a
// tick at once: what the user did may have changed what is due. The main loop
// sees its input itself; a nested loop (a dialog, a message box, a menu) is
// watched by a hook while it runs. The hook is not kept all the time: under
// Wine each message taken with a hook in place costs three more calls to the
// wineserver, on every tick.
MainWindow* g_inputWatcher = nullptr;
HHOOK g_inputHook = nullptr;

LRESULT CALLBACK InputHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && wp == PM_REMOVE && g_inputWatcher && IsInput(reinterpret_cast<const MSG*>(lp)->message))
        PostMessageW(g_inputWatcher->Hwnd(), kFlushDeferred, 0, 0);
    return CallNextHookEx(g_inputHook, code, wp, lp);
}

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

MainWindow::~MainWindow() {
    StopWatchingFolder();
    StopWatchingNestedInput();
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

void MainWindow::WatchNestedInput() {
    if (g_inputHook || !m_hwnd) return;
    g_inputWatcher = this;
    g_inputHook = SetWindowsHookExW(WH_GETMESSAGE, &InputHook, nullptr, GetCurrentThreadId());
}

void MainWindow::StopWatchingNestedInput() {
    if (g_inputWatcher != this) return;
    if (g_inputHook) UnhookWindowsHookEx(g_inputHook);
    g_inputHook = nullptr;
    g_inputWatcher = nullptr;
}

int MainWindow::RunMessageLoop() {
    MSG msg{};
    BOOL got = 0;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        // Back in the main loop: every nested loop has ended.
        StopWatchingNestedInput();
        if (IsInput(msg.message)) PostMessageW(m_hwnd, kFlushDeferred, 0, 0);
        if (IsDialogMessageW(m_hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

// ---- the window ----

void MainWindow::SetCaption(const std::string& text) {
    if (m_caption == text) return;
    SetWindowTextW(m_hwnd, Wide(text).c_str());
    m_caption = text;
}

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

// ---- the tick ----

void MainWindow::ArmTick() {
    if (!m_tickRunning || m_waitDepth > 0) {
        KillTick();
        return;
    }
    // Each setting of the timer is a call into the system: only when the moment changed.
    if (m_timerDueMs == m_tickDueMs) return;
    // The timer repeats: when its next firing comes a little after the moment, it
    // stays as it is (the clock's ticks, a second apart, keep one timer going).
    if (m_timerNextMs >= m_tickDueMs && m_timerNextMs <= m_tickDueMs + kTimerLateMs) {
        m_timerDueMs = m_tickDueMs;
        return;
    }
    const long long now = WallMs();
    long long left = m_tickDueMs - now;
    if (left < USER_TIMER_MINIMUM) left = USER_TIMER_MINIMUM;
    if (left > 24LL * 3600 * 1000) left = 24LL * 3600 * 1000;
    // A moment just under whole seconds away (the next second, the next minute,
    // from a tick that came a little late): the timer fires at that many whole
    // seconds from now, so that the following ticks at the same pace need no new setting.
    if (left % 1000 >= 1000 - kTimerLateMs) left += 1000 - left % 1000;
    SetTimer(m_hwnd, kTickTimer, static_cast<UINT>(left), nullptr);
    m_timerDueMs = m_tickDueMs;
    m_timerRateMs = left;
    m_timerNextMs = now + left;
}

void MainWindow::KillTick() {
    KillTimer(m_hwnd, kTickTimer);
    m_timerDueMs = -1;
    m_timerNextMs = -1;
}

void MainWindow::OnTickTimer() {
    // The timer goes on firing at its rate from this firing; one that came much
    // later than that (the thread was busy) has no known next firing.
    const long long fired = WallMs();
    if (m_timerNextMs >= 0 && fired <= m_timerNextMs + kTimerLateMs && fired + kTimerLateMs >= m_timerNextMs)
        m_timerNextMs += m_timerRateMs;
    else
        m_timerNextMs = -1;
    m_timerDueMs = -1;
    if (!m_tickRunning || m_waitDepth > 0 || !m_dlg) {
        KillTick();
        return;
    }
    // A timer may come a little early: the moment's second must have begun.
    if (fired < m_tickDueMs) {
        ArmTick();
        return;
    }
    ++m_tickDepth;
    // Until this tick names the next moment, its due time is the plain period; a
    // loop the tick opens (a dialog, a message box, a menu) asks for a tick at once.
    m_tickDueMs = WallMs() + m_tickMs;
    m_dlg->OnTickTimer();
    --m_tickDepth;
    ArmTick();
}

void MainWindow::TickAtOnce() {
    const long long now = WallMs();
    if (now < m_tickDueMs) m_tickDueMs = now;
    ArmTick();
}

void MainWindow::StartTimer(int ms) {
    m_tickMs = ms;
    m_tickRunning = true;
    m_tickDueMs = WallMs() + ms;
    ArmTick();
}

void MainWindow::StopTimer() {
    m_tickRunning = false;
    KillTick();
}

void MainWindow::ScheduleTick(Time at, int withinMs) {
    // A little after the second begins, so that the clock reads that second for sure.
    long long due = static_cast<long long>(at) * 1000 + 2;
    if (withinMs >= 0 && WallMs() + withinMs < due) due = WallMs() + withinMs;
    m_tickDueMs = due;
    ArmTick();
}

bool MainWindow::IsWindowOnScreen() { return IsWindowVisible(m_hwnd) && !IsIconic(m_hwnd); }

void MainWindow::Deliver(std::function<void()> call) {
    if (m_waitDepth > 0) {
        m_deferred.push_back(std::move(call));
        return;
    }
    // A minute the tick let pass is ticked first: the handler may read the minute.
    if (m_dlg) m_dlg->BeforeEvent();
    call();
    TickAtOnce();
}

void MainWindow::FlushDeferred() {
    if (m_waitDepth > 0) return;  // another wait began: its end flushes
    std::vector<std::function<void()>> calls;
    calls.swap(m_deferred);
    for (auto& call : calls) Deliver(std::move(call));
    TickAtOnce();
}

void MainWindow::WaitKeepingAlive(int ms) {
    if (ms <= 0) return;
    ++m_waitDepth;
    ArmTick();
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    // Paints, sent messages (other programs', the system's "are you there?" among
    // them) and posted messages; never keys or clicks, which stay queued.
    const UINT wake = QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_TIMER;
    const UINT take = PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MSG msg{};
        bool handled = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, take)) {
            handled = true;
            if (msg.message == WM_QUIT) {
                // Kept for the loop that runs once the wait is over.
                m_quitDuringWait = true;
                m_quitCode = static_cast<int>(msg.wParam);
                continue;
            }
            // No input here; whatever a posted message asks of the logic is deferred.
            DispatchMessageW(&msg);
            if (GetTickCount64() >= end) break;
        }
        if (handled) continue;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), wake, 0);
    }
    --m_waitDepth;
    ArmTick();
    if (m_waitDepth == 0) {
        if (m_quitDuringWait) {
            m_quitDuringWait = false;
            PostQuitMessage(m_quitCode);
        }
        if (!m_deferred.empty()) PostMessageW(m_hwnd, kFlushDeferred, 0, 0);
    }
}

void MainWindow::EndDialog() {
    // The window goes once the loop has ended and the logic has let go of it.
    m_quitRequested = true;
    KillTick();
    ::ShowWindow(m_hwnd, SW_HIDE);
    PostQuitMessage(0);
}

void MainWindow::PostQuit(int code) {
    m_quitRequested = true;
    PostQuitMessage(code);
}

HWND MainWindow::ModalOwner() {
    WatchNestedInput();
    TickAtOnce();
    return IsWindowVisible(m_hwnd) && !IsIconic(m_hwnd) ? m_hwnd : nullptr;
}

}  // namespace kal::win32
