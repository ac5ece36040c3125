// Running processes, top-level windows, the polite close request, synthetic
// pointer and wheel input, and the beep.
#include "WindowsPlatform.h"

#include "Win32.h"

#include <tlhelp32.h>

namespace kal {

std::vector<Platform::ProcessInfo> WindowsPlatform::Processes() {
    std::vector<ProcessInfo> out;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        ProcessInfo p;
        p.pid = static_cast<int>(entry.th32ProcessID);
        p.exeName = win::NarrowUtf8(win::FileNamePart(entry.szExeFile));
        out.push_back(std::move(p));
    }
    CloseHandle(snapshot);
    return out;
}

namespace {

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    auto& out = *reinterpret_cast<std::vector<Platform::WindowInfo>*>(param);
    Platform::WindowInfo w;
    w.id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
    w.owned = GetWindow(hwnd, GW_OWNER) != nullptr;
    w.visible = IsWindowVisible(hwnd) != FALSE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    w.pid = static_cast<int>(pid);
    out.push_back(w);
    return TRUE;
}

HWND HandleOf(std::uint64_t window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }

void Send(INPUT input) { SendInput(1, &input, sizeof input); }

INPUT MouseInput(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

std::vector<Platform::WindowInfo> WindowsPlatform::TopLevelWindows() {
    // EnumWindows goes through the top-level windows in Z order, topmost first.
    std::vector<WindowInfo> out;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

void WindowsPlatform::RequestWindowClose(std::uint64_t window) {
    const HWND hwnd = HandleOf(window);
    // Posted, not sent: a program that asks the user whether to save must not
    // hold this one. A window disabled by its own modal dialog (that question,
    // say) is not asked again while the dialog is open.
    if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd)) return;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

std::string WindowsPlatform::ProcessExeName(int pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return {};
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
    CloseHandle(process);
    if (!ok) return {};
    path.resize(size);
    return win::NarrowUtf8(win::FileNamePart(path));
}

void WindowsPlatform::MouseMoveAbsolute(int x65536, int y65536) {
    INPUT input = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
    input.mi.dx = x65536;
    input.mi.dy = y65536;
    Send(input);
}

void WindowsPlatform::MouseLeftDown() { Send(MouseInput(MOUSEEVENTF_LEFTDOWN)); }

void WindowsPlatform::MouseLeftUp() { Send(MouseInput(MOUSEEVENTF_LEFTUP)); }

void WindowsPlatform::MouseWheel(int delta) {
    INPUT input = MouseInput(MOUSEEVENTF_WHEEL);
    input.mi.mouseData = static_cast<DWORD>(delta);
    Send(input);
}

void WindowsPlatform::Beep() { MessageBeep(MB_ICONEXCLAMATION); }

}  // namespace kal
