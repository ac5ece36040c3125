// The program file and the single-instance lock.
#include "WindowsPlatform.h"

#include "Win32.h"

namespace kal {

std::string WindowsPlatform::ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return win::NarrowUtf8(path);
        }
        path.resize(path.size() * 2);
    }
}

bool WindowsPlatform::AcquireInstanceLock(const std::string& name) {
    // The lock is a named mutex named after the program path in upper case,
    // with '/' for '\' (a '\' would name a kernel namespace): the same program
    // file started twice finds the name taken, whatever case the path was
    // typed in. (The caller may have done this already; doing it again changes nothing.)
    std::wstring wide = win::WidenUtf8(name);
    for (wchar_t& c : wide)
        if (c == L'\\') c = L'/';
    if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    if (wide.size() >= MAX_PATH) {
        // Object names are limited to MAX_PATH characters: a long path is hashed.
        std::uint64_t h = 1469598103934665603ULL;
        for (wchar_t c : wide) h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ULL;
        wchar_t hex[17];
        for (int i = 15; i >= 0; --i, h >>= 4) hex[i] = L"0123456789ABCDEF"[h & 15];
        hex[16] = L'\0';
        wide = L"KALVORETH-" + std::wstring(hex);
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    const DWORD err = GetLastError();
    if (mutex == nullptr) {
        // A mutex of that name that we may not open belongs to another copy;
        // any other failure must not keep the program from starting.
        return err != ERROR_ACCESS_DENIED;
    }
    if (err == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    if (instanceLock_) CloseHandle(static_cast<HANDLE>(instanceLock_));
    instanceLock_ = mutex;
    return true;
}

}  // namespace kal
