// The Windows program: one instance per program file, the main window and its logic.
#include "MainWindow.h"
#include "WindowsPlatform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // On this thread, the window's: the platform joins it to a COM apartment.
    kal::WindowsPlatform platform(kal::WindowsPlatform::PowerRecordFromEnvironment());
    // A second start of the same program file ends at once, silently, before any window.
    if (!kal::CKalvorethDlg::TakeInstanceLock(platform)) return 0;

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_TAB_CLASSES;
    InitCommonControlsEx(&controls);

    kal::win32::MainWindow window;
    if (!window.Create()) return 1;
    kal::CKalvorethDlg dlg(platform, window);
    window.SetDialog(&dlg);
    platform.SetPowerEventHandler([&dlg](int event) { dlg.OnPowerBroadcast(event); });
    window.SetPowerSink([&platform](WPARAM wp, LPARAM) { platform.OnPowerBroadcast(wp); });
    window.SetTimeChangeSink([&platform] { platform.ForgetTimeZone(); });
    platform.SetWaitHook([&window](int ms) { window.WaitKeepingAlive(ms); });

    dlg.OnInitDialog();
    int code = 0;
    if (!window.QuitRequested()) {
        if (!window.HiddenByLogic()) {
            ShowWindow(window.Hwnd(), SW_SHOWNORMAL);
            SetForegroundWindow(window.Hwnd());
        }
        code = window.RunMessageLoop();
    }
    dlg.OnDestroy();
    platform.SetWaitHook(nullptr);
    platform.SetPowerEventHandler(nullptr);
    window.SetPowerSink(nullptr);
    window.SetTimeChangeSink(nullptr);
    window.SetDialog(nullptr);
    return code;
}
