/*
 * Converts text between UTF-8 and UTF-16 and reads or writes window text through those
 * conversions. Each conversion measures first, then fills a buffer of exactly that size; empty
 * input or a failed measurement gives an empty string. The control helpers turn an id into a
 * window handle and go through WindowText, where a null handle reads as empty text.
 */
#include "Text.h"

#include <vector>

namespace kal::win32 {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (n <= 0) return {};
    // The explicit length keeps embedded nulls and leaves the terminator out of n: a two-byte "é"
    // gives n = 1.
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string Utf8(const wchar_t* wide) { return Utf8(std::wstring(wide ? wide : L"")); }

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string WindowText(HWND hwnd) {
    if (!hwnd) return {};
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    // One place more for the terminator GetWindowTextW writes: length 3 needs 4, and the resize to
    // got drops it again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return Utf8(text);
}

std::string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

void SetWindowTextIfChanged(HWND hwnd, const std::string& text) {
    if (hwnd && WindowText(hwnd) != text) SetWindowTextW(hwnd, Wide(text).c_str());
}

void SetItemText(HWND dialog, int id, const std::string& text) {
    SetWindowTextIfChanged(GetDlgItem(dialog, id), text);
}

int WindowDpi(HWND hwnd) {
    // GetDpiForWindow exists from Windows 10 1607 on; before it, the system's setting.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up by name, once per run: a direct import would keep the program from starting where
    // user32 lacks the function.
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi) {
        if (const UINT dpi = getDpi(hwnd)) return static_cast<int>(dpi);
    }
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

std::wstring ResourceString(int id) {
    const wchar_t* text = nullptr;
    // With a zero buffer size LoadStringW hands out a pointer into the resource.
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id),
                                   reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

}  // namespace kal::win32
