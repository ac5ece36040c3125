// The program: one instance per program file, the main window and its logic.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "DesktopSession.h"
#include "KalvorethDlg.h"
#include "KalvorethWindow.h"
#include "LinuxPlatform.h"
#include "UiMetrics.h"

int main(int argc, char* argv[]) {
    kal::LinuxPlatform platform;
    // A second start of the same program file ends at once, silently, before any window.
    if (!kal::CKalvorethDlg::TakeInstanceLock(platform)) return 0;

    // The window is small and mostly hidden: shared-memory images save nothing on it,
    // and each one costs an extra completion event, two wake-ups, whenever the clock
    // label is repainted.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("DISPLAY");
    kal::gui::AppArguments args(argc, argv,
                                kal::gui::ChoosePlatform(wayland, sessionType, display, std::getenv("QT_QPA_PLATFORM")));
    QApplication app(args.Count(), args.Values());
    const std::string notice =
        kal::gui::SessionLimitNotice(QGuiApplication::platformName().toStdString(),
                                     kal::gui::IsWaylandSession(wayland, sessionType), display && *display);
    if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
    kal::gui::LoadQtTranslations(app);
    QApplication::setFont(kal::gui::UiFont());
    // The window spends its life hidden in the tray: closing a message box or a
    // dialog must not end the program; only the logic ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    kal::gui::KalvorethWindow window;
    kal::CKalvorethDlg dlg(platform, window);
    window.SetDialog(&dlg);
    platform.SetPowerEventHandler([&window, &dlg](int event) {
        // A sleep does not wait for the program's own waits: what is to be done before
        // it (closing the list's CLOSE program) is done at once, also inside a wait,
        // while the sleep is held for it. The resume waits its turn like any event.
        if (event == kal::PBT_SUSPEND || event == kal::PBT_STANDBY) {
            dlg.OnPowerBroadcast(event);
            return;
        }
        window.Deliver([&dlg, event] { dlg.OnPowerBroadcast(event); });
    });
    // The program's blocking waits keep the window painted and answering.
    platform.SetWaitHook([&window](int ms) { window.WaitKeepingAlive(ms); });

    dlg.OnInitDialog();
    if (!window.QuitRequested()) {
        if (!window.HiddenByLogic()) window.show();
        app.exec();
    }
    platform.SetWaitHook(nullptr);
    dlg.OnDestroy();
    platform.SetPowerEventHandler(nullptr);
    window.SetDialog(nullptr);
    return 0;
}
