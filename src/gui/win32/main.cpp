// The Windows program: one instance per program file, the main window and its logic.
// Its options (--version, --help) and the commands for the running copy
// (--in, --at, --cancel, --status) are answered on the console it was started
// from, or in a message box.
#include <string>
#include <vector>

#include "KalvorethVersion.h"
#include "MainWindow.h"
#include "RemoteCommands.h"
#include "RemoteWindow.h"
#include "WindowsPlatform.h"

#include <shellapi.h>

namespace {

namespace remote = kal::remote;
namespace remote_window = kal::remote_window;

// How long a command waits: for the copy that holds the lock to show its window
// (it may be starting), and for its answer (SET may be asking in the window).
constexpr int kFindMs = 5000;
constexpr int kAnswerMs = 120000;
constexpr int kRetryMs = 50;

std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> out;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return out;
    for (int i = 1; i < argc; ++i) out.push_back(kal::win::NarrowUtf8(argv[i]));
    LocalFree(argv);
    return out;
}

// Says `text` where the caller sees it: into the redirected output (a pipe, a file),
// on the console the program was started from, or else in a message box.
void Say(const std::string& text, bool error, bool boxWithoutConsole = true) {
    HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    const DWORD type = out && out != INVALID_HANDLE_VALUE ? GetFileType(out) : FILE_TYPE_UNKNOWN;
    DWORD written = 0;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::wstring wide;
    for (wchar_t c : kal::win::WidenUtf8(text)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    DWORD mode = 0;
    if (type == FILE_TYPE_CHAR) {
        // A console given to us, or a terminal that takes bytes.
        if (GetConsoleMode(out, &mode)) WriteConsoleW(out, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
        else WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            WriteConsoleW(console, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
            CloseHandle(console);
            return;
        }
    }
    if (boxWithoutConsole)
        MessageBoxW(nullptr, wide.c_str(), L"kalvoreth", MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

// A message box, a dialog or a menu of this thread is open besides the main window.
BOOL CALLBACK FindOtherShown(HWND hwnd, LPARAM lp) {
    auto* state = reinterpret_cast<std::pair<HWND, bool>*>(lp);
    if (hwnd != state->first && IsWindowVisible(hwnd)) {
        state->second = true;
        return FALSE;
    }
    return TRUE;
}

bool OtherWindowShown(HWND main) {
    std::pair<HWND, bool> state{main, false};
    EnumThreadWindows(GetCurrentThreadId(), FindOtherShown, reinterpret_cast<LPARAM>(&state));
    return state.second;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // On this thread, the window's: the platform joins it to a COM apartment.
    kal::WindowsPlatform platform(kal::WindowsPlatform::PowerRecordFromEnvironment());
    const remote::Parsed parsed = remote::ParseArguments(Utf8Arguments());
    if (!parsed.ok) {
        Say("kalvoreth: " + parsed.error + "\nTry 'kalvoreth --help'.\n", true);
        return 2;
    }
    const remote::Command command = parsed.command;
    if (command.kind == remote::Kind::Version) {
        Say(remote::VersionText(KALVORETH_VERSION), false);
        return 0;
    }
    if (command.kind == remote::Kind::Help) {
        Say(remote::HelpText("kalvoreth", kal::CKalvorethDlg::ProgramFolder(platform)), false);
        return 0;
    }
    const std::string lockName = kal::CKalvorethDlg::InstanceLockName(platform.ModulePath(), true);
    remote::Reply said;
    const bool ours = remote::TakeLockOrAsk(
        command, [&platform] { return kal::CKalvorethDlg::TakeInstanceLock(platform); },
        [&lockName](const std::string& request, std::string& reply) {
            return remote_window::Send(lockName, request, reply, kAnswerMs);
        },
        [](int ms) { Sleep(static_cast<DWORD>(ms)); }, kRetryMs, kFindMs, said);
    if (!ours) {
        if (!said.text.empty()) Say(said.text, said.exitCode != 0);
        return said.exitCode;
    }
    if (command.kind == remote::Kind::Cancel || command.kind == remote::Kind::Status) {
        Say("kalvoreth: no copy of " + platform.ModulePath() + " is running\n", true);
        return 1;
    }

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

    // Commands reach the logic as the user's clicks would, one at a time, and not while
    // the logic waits (a list run) or a message, a dialog or a menu waits for the user
    // (SET's 終了しますか？ among them): then a command is refused. --status is answered
    // at once.
    bool commandRunning = false;
    const auto busy = [&] { return commandRunning || window.InBlockingWait() || OtherWindowShown(window.Hwnd()); };
    const auto runCommand = [&dlg, &commandRunning](const remote::Command& c) {
        commandRunning = true;
        remote::Reply reply = remote::Apply(dlg, c);
        commandRunning = false;
        return reply;
    };
    window.SetCopyDataSink([&](WPARAM wp, LPARAM lp) {
        return remote_window::Receive(window.Hwnd(), wp, lp, [&](const std::string& request) {
            const remote::Parsed p = remote::ParseRequest(request);
            if (!p.ok) return remote::FormatReply({2, p.error + "\n"});
            if (p.command.kind == remote::Kind::Status) return remote::FormatReply(remote::Apply(dlg, p.command));
            if (busy())
                return remote::FormatReply(
                    {1, "busy: the window waits for an answer (a message, a dialog or a menu); answer it and try again\n"});
            return remote::FormatReply(runCommand(p.command));
        });
    });
    remote_window::Publish(window.Hwnd(), lockName);

    dlg.OnInitDialog();
    int code = 0;
    if (!window.QuitRequested()) {
        if (!window.HiddenByLogic()) {
            ShowWindow(window.Hwnd(), SW_SHOWNORMAL);
            SetForegroundWindow(window.Hwnd());
        }
        // Started to carry out --in or --at: the window comes up as usual, then is armed.
        if (remote::IsRemote(command) && !window.QuitRequested()) {
            const remote::Reply reply = runCommand(command);
            Say(reply.exitCode == 0 ? reply.text : "kalvoreth: " + reply.text, reply.exitCode != 0, false);
        }
        if (!window.QuitRequested()) code = window.RunMessageLoop();
    }
    remote_window::Withdraw(window.Hwnd(), lockName);
    window.SetCopyDataSink(nullptr);
    dlg.OnDestroy();
    platform.SetWaitHook(nullptr);
    platform.SetPowerEventHandler(nullptr);
    window.SetPowerSink(nullptr);
    window.SetTimeChangeSink(nullptr);
    window.SetDialog(nullptr);
    return code;
}
