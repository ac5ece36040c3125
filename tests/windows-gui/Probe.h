// Helpers of the Windows window tests: a copy of kalvoreth.exe in a folder of
// its own with fresh settings, started as a separate process, and its windows
// read and driven from this process with window messages, under the same
// wineserver (or on Windows).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace probe {

// Fails the test with the message (and the exit status 1).
[[noreturn]] void Fail(const std::string& message);
void Expect(bool ok, const std::string& what);
void ExpectEq(const std::string& got, const std::string& want, const std::string& what);

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// A path as Windows takes it ("/x/y" from the build becomes "Z:\x\y" under Wine).
std::wstring WindowsPath(const std::string& path);

// A fresh folder with kalvoreth.exe, settings.txt (never closed, at the centre) and
// an empty link_path.txt.
struct Installation {
    std::wstring dir;
    std::wstring exe;
    std::wstring File(const wchar_t* name) const { return dir + L"\\" + name; }
};
Installation Install(const std::string& program);
std::int32_t ReadSettingsInt(const Installation& inst, int offset);

struct Running {
    HANDLE process = nullptr;
    DWORD pid = 0;
};
Running Start(const Installation& inst);
// Waits for the process to end; false on time-out. The exit code in `code`.
bool WaitExit(const Running& run, int ms, DWORD& code);
void Kill(Running& run);

// The main window of the process (a dialog holding the LINK button, 1012).
HWND WaitMainWindow(DWORD pid, int ms);
// A dialog of the process (other than the main window) that holds control `id`
// (0xFFFF: a message box's text), or null after `ms`.
HWND WaitDialogWith(DWORD pid, int id, int ms);
std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
bool Checked(HWND dialog, int id);
void Click(HWND dialog, int id);
// The first whole minute of the wall clock at least `seconds` from now.
std::time_t WholeMinuteAhead(int seconds);
// Waits until `condition` holds, polling every 50 ms; false after `ms`.
template <class F>
bool WaitFor(int ms, F condition) {
    for (int waited = 0;; waited += 50) {
        if (condition()) return true;
        if (waited >= ms) return false;
        Sleep(50);
    }
}

}  // namespace probe
