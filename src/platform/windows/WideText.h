// Text between the program (UTF-8, or the list's own bytes) and the wide
// Win32 calls (UTF-16).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace kal::win {

// Bytes in code page `cp` as UTF-16; false when they are not valid in it.
inline bool Widen(const std::string& text, UINT cp, std::wstring& out) {
    out.clear();
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<std::size_t>(n));
    return MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), n) == n;
}

// A UTF-8 string as UTF-16; invalid bytes become U+FFFD, which names no file.
inline std::wstring WidenUtf8(const std::string& text) {
    std::wstring out;
    if (Widen(text, CP_UTF8, out)) return out;
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    out.assign(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

// Text of a list line as UTF-16: UTF-8 when it is valid UTF-8, otherwise
// Shift-JIS (code page 932), the list's original encoding. The core decides
// the encoding for the whole list and hands over a Shift-JIS line whose bytes
// would also read as UTF-8 already made UTF-8 (linkfmt::LineForSystem), so
// that this line-by-line reading never takes such a line for UTF-8.
inline std::wstring WidenListText(const std::string& text) {
    std::wstring out;
    if (Widen(text, CP_UTF8, out)) return out;
    if (Widen(text, 932, out)) return out;
    // Neither: take what code page 932 makes of it (unknown bytes as U+30FB).
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(932, 0, text.data(), size, nullptr, 0);
    out.assign(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(932, 0, text.data(), size, out.data(), n);
    return out;
}

inline std::string NarrowUtf8(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

inline std::string NarrowUtf8(const std::wstring& text) {
    return NarrowUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace kal::win
