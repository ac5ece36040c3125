// The program: one instance per program file, the main window and its logic.
// Its options (--version, --help) and the commands for the running copy
// (--in, --at, --cancel, --status) are handled before any display is needed.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "KalvorethDlg.h"
#include "KalvorethVersion.h"
#include "KalvorethWindow.h"
#include "LinuxPlatform.h"
#include "RemoteCommands.h"
#include "RemoteServer.h"
#include "RemoteSocket.h"
#include "UiMetrics.h"

namespace {

namespace remote = kal::remote;
namespace remote_socket = kal::remote_socket;

int Say(std::FILE* to, const std::string& text, int status) {
    std::fputs(text.c_str(), to);
    std::fflush(to);
    return status;
}

// How long a command waits for the running copy: to take the connection (a copy
// that has just started), and to answer (SET may be asking in the window).
constexpr int kConnectMs = 5000;
constexpr int kAnswerMs = 120000;
constexpr int kRetryMs = 50;

// Qt's messages while the application is made: its only fatal one there is a
// display it cannot open, said in one line; the others are held until then.
std::vector<QString> g_heldMessages;

void StartMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        g_heldMessages.push_back(message);
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string line = "kalvoreth: no display: ";
    if (const char* qpa = std::getenv("QT_QPA_PLATFORM"); qpa && *qpa) line += std::string("QT_QPA_PLATFORM=") + qpa + ": ";
    if ((!display || !*display) && (!wayland || !*wayland))
        line += "DISPLAY is not set (start Kalvoreth in a graphical session)";
    else
        line += std::string("cannot open ") + (display && *display ? std::string("DISPLAY=") + display
                                                                   : std::string("WAYLAND_DISPLAY=") + wayland);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    kal::LinuxPlatform platform;
    const remote::Parsed parsed = remote::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) return Say(stderr, "kalvoreth: " + parsed.error + "\nTry 'kalvoreth --help'.\n", 2);
    const remote::Command command = parsed.command;
    if (command.kind == remote::Kind::Version) return Say(stdout, remote::VersionText(KALVORETH_VERSION), 0);
    if (command.kind == remote::Kind::Help)
        return Say(stdout, remote::HelpText("kalvoreth", kal::CKalvorethDlg::ProgramFolder(platform)), 0);

    const std::string socketPath = remote_socket::PathFor(
        kal::CKalvorethDlg::InstanceLockName(platform.ModulePath(), platform.PathSeparator() == '\\'));
    remote::Reply said;
    const bool ours = remote::TakeLockOrAsk(
        command, [&platform] { return kal::CKalvorethDlg::TakeInstanceLock(platform); },
        [&socketPath](const std::string& request, std::string& reply) {
            return remote_socket::Send(socketPath, request, reply, 0, kAnswerMs);
        },
        [](int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }, kRetryMs, kConnectMs, said);
    if (!ours) return Say(said.exitCode == 0 ? stdout : stderr, said.text, said.exitCode);
    if (command.kind == remote::Kind::Cancel || command.kind == remote::Kind::Status)
        return Say(stderr, "kalvoreth: no copy of " + platform.ModulePath() + " is running\n", 1);
    // Callers that come while the program starts wait in the socket's backlog.
    const int listenFd = socketPath.empty() ? -1 : remote_socket::Listen(socketPath);
    if (listenFd < 0) std::fprintf(stderr, "kalvoreth: no commands from the command line: no private folder for the socket\n");

    // The window is small and mostly hidden: shared-memory images save nothing on it,
    // and each one costs an extra completion event, two wake-ups, whenever the clock
    // label is repainted.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("DISPLAY");
    kal::gui::AppArguments args(argc, argv,
                                kal::gui::ChoosePlatform(wayland, sessionType, display, std::getenv("QT_QPA_PLATFORM")));
    const QtMessageHandler qtMessages = qInstallMessageHandler(StartMessages);
    QApplication app(args.Count(), args.Values());
    qInstallMessageHandler(qtMessages);
    for (const QString& message : g_heldMessages) qWarning("%s", qUtf8Printable(message));
    g_heldMessages.clear();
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

    // Commands reach the logic as the user's clicks do: after a blocking wait, one at
    // a time, and not while a message, a dialog or a menu waits for the user (SET's
    // 終了しますか？ among them), when the window takes no click either: then a command
    // is refused. --status is answered at once.
    bool commandRunning = false;
    const auto windowBusy = [&commandRunning] {
        return commandRunning || QApplication::activeModalWidget() || QApplication::activePopupWidget();
    };
    const auto runCommand = [&dlg, &commandRunning](const remote::Command& c) {
        commandRunning = true;
        remote::Reply reply = remote::Apply(dlg, c);
        commandRunning = false;
        return reply;
    };
    std::unique_ptr<kal::gui::RemoteServer> server;
    if (listenFd >= 0)
        server = std::make_unique<kal::gui::RemoteServer>(
            listenFd, socketPath, [&](const std::string& request, const kal::gui::RemoteServer::Answer& answer) {
                const remote::Parsed p = remote::ParseRequest(request);
                if (!p.ok) return answer(remote::FormatReply({2, p.error + "\n"}));
                if (p.command.kind == remote::Kind::Status) return answer(remote::FormatReply(remote::Apply(dlg, p.command)));
                if (windowBusy())
                    return answer(remote::FormatReply(
                        {1, "busy: the window waits for an answer (a message, a dialog or a menu); answer it and try again\n"}));
                window.Deliver([&runCommand, c = p.command, answer] { answer(remote::FormatReply(runCommand(c))); });
            });

    dlg.OnInitDialog();
    if (!window.QuitRequested()) {
        if (!window.HiddenByLogic()) window.show();
        // Started to carry out --in or --at: the window comes up as usual, then is armed,
        // once what the start shows (the reminder of the desktop entry) is answered.
        std::function<void()> armWhenFree = [&] {
            if (windowBusy()) {
                QTimer::singleShot(kRetryMs * 4, &window, armWhenFree);
                return;
            }
            window.Deliver([&runCommand, command] {
                const remote::Reply reply = runCommand(command);
                Say(reply.exitCode == 0 ? stdout : stderr, (reply.exitCode == 0 ? "" : "kalvoreth: ") + reply.text, 0);
            });
        };
        if (remote::IsRemote(command)) QTimer::singleShot(0, &window, armWhenFree);
        app.exec();
    }
    server.reset();
    platform.SetWaitHook(nullptr);
    dlg.OnDestroy();
    platform.SetPowerEventHandler(nullptr);
    window.SetDialog(nullptr);
    return 0;
}
