// Opens the main window, its menus and each dialog of the real kalvoreth.exe in
// turn and saves a screenshot of each (BMP files), for a person to look at.
// Runs inside a Wine virtual desktop with the program (screenshots.sh).
//
//   kalvoreth_window_tour.exe OUTDIR KALVORETH.EXE [prompts]
#include <cstdio>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <string>

#include "Probe.h"

using namespace probe;

namespace {

std::wstring g_outDir;

void Shot(const char* name) {
    Sleep(700);  // let the windows paint
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    const int stride = (width * 3 + 3) & ~3;
    std::string pixels(static_cast<std::size_t>(stride * height), '\0');
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::ofstream out((g_outDir + L"\\" + Wide(name) + L".bmp").c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    std::printf("shot %s\n", name);
    std::fflush(stdout);
}

void Key(WORD vk, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
    Sleep(100);
}

void CloseMenu() {
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    Sleep(300);
}

void CancelDialog(DWORD pid, const char* what) {
    HWND dlg = WaitDialogWith(pid, IDCANCEL, 10000);
    Expect(dlg != nullptr, std::string(what) + " opens");
    Shot(what);
    Click(dlg, IDCANCEL);
    Expect(WaitFor(5000, [&] { return !IsWindow(dlg); }), std::string(what) + " closes");
}

// Opens the context menu of control `id` as a right click on it does.
void ContextMenuOf(HWND main, int id, const char* name) {
    RECT r{};
    GetWindowRect(GetDlgItem(main, id), &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main), MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Shot(name);
    CloseMenu();
}

void Prompts(HWND main, DWORD pid) {
    // A set time four minutes ahead: the extend prompt opens three minutes before it.
    std::time_t deadline = WholeMinuteAhead(181);
    std::tm lt{};
    localtime_s(&lt, &deadline);
    Click(main, 1005);
    Sleep(500);
    SendDlgItemMessageW(main, 1006, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_wstring(lt.tm_hour).c_str()));
    SendDlgItemMessageW(main, 1007, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_wstring(lt.tm_min).c_str()));
    Click(main, 1011);
    Sleep(1500);
    Shot("armed-tray");
    HWND extend = WaitDialogWith(pid, IDNO, 300000);
    Expect(extend != nullptr, "the extend prompt opens");
    Shot("continue-prompt");
    Click(extend, IDNO);
    HWND quit = WaitDialogWith(pid, IDCANCEL, 200000);
    Expect(quit != nullptr, "the quit notice opens");
    Shot("quit-notice");
    Click(quit, IDCANCEL);  // cancels the power-off and shows the window
    Sleep(1000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR KALVORETH.EXE [prompts]\n", argv[0]);
        return 2;
    }
    g_outDir = WindowsPath(argv[1]);
    const Installation inst = Install(argv[2]);
    Running run = Start(inst);
    HWND main = WaitMainWindow(run.pid, 30000);
    Expect(main != nullptr, "the main window appears");
    HWND box = WaitDialogWith(run.pid, 0xFFFF, 30000);
    Expect(box != nullptr, "the message box opens");
    Shot("message-box");
    Click(box, IDOK);
    Sleep(500);
    Shot("main-window");

    ContextMenuOf(main, 1005, "context-menu-settime");
    ContextMenuOf(main, 1012, "context-menu-link");
    ContextMenuOf(main, 1013, "context-menu-startup");
    ContextMenuOf(main, 1011, "context-menu-set");
    PostMessageW(main, WM_USER + 100, 1, WM_RBUTTONDOWN);
    Shot("tray-menu");
    CloseMenu();
    // The system menu with its About entry, then the About box.
    PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    Shot("system-menu");
    CloseMenu();
    PostMessageW(main, WM_SYSCOMMAND, 16, 0);
    HWND about = WaitDialogWith(run.pid, IDOK, 10000);
    Expect(about != nullptr, "About opens");
    Shot("about");
    Click(about, IDOK);
    Sleep(500);

    PostMessageW(main, WM_COMMAND, 113, 0);  // 各種時間の設定
    HWND settings = WaitDialogWith(run.pid, 1015, 10000);
    Expect(settings != nullptr, "the time settings open");
    Shot("time-settings-switch");
    RECT tab{};
    GetWindowRect(GetDlgItem(settings, 1015), &tab);
    SetCursorPos(tab.left + 80, tab.top + 8);
    INPUT click[2]{};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof click[0]);
    Shot("time-settings-nonstart");
    Click(settings, IDCANCEL);
    Sleep(500);

    // Modifier keys are held until the dialog is there: the program reads them
    // when it handles the command, which may take a while on a busy machine.
    auto withKeys = [&](std::initializer_list<WORD> keys, auto action, const char* what) {
        for (WORD k : keys) Key(k, true);
        action();
        HWND dlg = WaitDialogWith(run.pid, IDCANCEL, 20000);
        for (WORD k : keys) Key(k, false);
        Expect(dlg != nullptr, std::string(what) + " opens");
        Shot(what);
        Click(dlg, IDCANCEL);
        Expect(WaitFor(5000, [&] { return !IsWindow(dlg); }), std::string(what) + " closes");
    };
    // Ctrl + the Startup check box: the wheel waits.
    withKeys({VK_CONTROL}, [&] { Click(main, 1013); }, "wheel-wait");
    // Ctrl + Shift + the tray menu's link_path.txtを開く: the comment tool.
    withKeys({VK_CONTROL, VK_SHIFT}, [&] { PostMessageW(main, WM_COMMAND, 32772, 0); }, "comment");
    // Ctrl + the same: the time slide.
    withKeys({VK_CONTROL}, [&] { PostMessageW(main, WM_COMMAND, 32772, 0); }, "time-slide");

    PostMessageW(main, WM_COMMAND, 109, 0);  // replace the list: the open-file dialog
    CancelDialog(run.pid, "open-file");

    if (argc > 3 && std::string(argv[3]) == "prompts") Prompts(main, run.pid);
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 0;
    Expect(WaitExit(run, 10000, code), "the program ends");
    Kill(run);
    return 0;
}
