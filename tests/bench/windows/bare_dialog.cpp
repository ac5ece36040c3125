// The baselines for the Windows benchmark: the smallest native dialog with a
// 100 ms timer (as the program's tick), built from an in-memory template, its
// caption "bare"; and, built with KAL_MAIN_TEMPLATE and the program's resources
// (its manifest, so the same common controls), the program's main window
// template alone, with no logic behind it, its caption "template". Each ends
// when closed.
#include <windows.h>
#ifdef KAL_MAIN_TEMPLATE
#include <commctrl.h>
#endif

namespace {

INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
#ifdef KAL_MAIN_TEMPLATE
        SetWindowTextW(dlg, L"template");
#else
        SetWindowTextW(dlg, L"bare");
#endif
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
#ifdef KAL_MAIN_TEMPLATE
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_TAB_CLASSES;
    InitCommonControlsEx(&controls);
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(KAL_MAIN_TEMPLATE), nullptr, Proc, 0));
#endif
    // A DLGTEMPLATE with no menu, the default class, an empty title and no controls.
    alignas(4) WORD buffer[16] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_CENTER;
    t->cx = 160;
    t->cy = 80;
    return static_cast<int>(DialogBoxIndirectW(instance, t, nullptr, Proc));
}
