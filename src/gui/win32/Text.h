// Text at the boundary between the program (UTF-8) and Windows (UTF-16), and
// small helpers for the controls of a dialog.
#pragma once

#include <string>

#include "Win32.h"

namespace kal::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);

// The text of a window or of control `id` of a dialog, as UTF-8.
std::string WindowText(HWND hwnd);
std::string ItemText(HWND dialog, int id);
// Sets the text only when it differs, so an unchanged control is not repainted.
void SetWindowTextIfChanged(HWND hwnd, const std::string& text);
void SetItemText(HWND dialog, int id, const std::string& text);

// Dots per inch of the screen the window is on (96 at 100 % scaling).
int WindowDpi(HWND hwnd);

// The string resource `id` of this program, empty when there is none.
std::wstring ResourceString(int id);

}  // namespace kal::win32
