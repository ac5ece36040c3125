// The baseline for the Windows benchmark: the smallest native dialog with a
// 100 ms timer (as the program's tick), built from an in-memory template.
// Its caption is "bare"; it ends when closed.
#include <windows.h>

namespace {

INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowTextW(dlg, L"bare");
        SetTimer(dlg, 1, 100, nullptr);
        return TRUE;
    case WM_TIMER:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) EndDialog(dlg, 0);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dlg, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // A DLGTEMPLATE with no menu, the default class, an empty title and no controls.
    alignas(4) WORD buffer[16] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_CENTER;
    t->cx = 160;
    t->cy = 80;
    return static_cast<int>(DialogBoxIndirectW(instance, t, nullptr, Proc));
}
