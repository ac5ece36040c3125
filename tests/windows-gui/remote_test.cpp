// The real kalvoreth.exe armed, re-armed, cancelled and asked from its command
// line, two copies in two folders, with the power requests recorded
// (KALVORETH_POWER_RECORD) instead of made:
// - the options and bad arguments (exit 2, nothing started or changed);
// - --cancel and --status with no copy running: exit 1;
// - --in starts a copy and arms it; --at re-arms it; at the shared deadline the
//   armed copy records its shutdown, the cancelled one none;
// - a time in the current minute asks 終了しますか？; while it asks, other commands
//   are refused; はい powers off.
//
//   kalvoreth_remote_test.exe PATH-OF-KALVORETH.EXE
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "Probe.h"

using namespace probe;

namespace {

constexpr int kStartMs = 30000;
constexpr int kMessageBoxText = 0xFFFF;

struct Command {
    HANDLE process = nullptr;
    std::wstring output;
};

// Runs kalvoreth.exe ARGS with its output in a file; the power record `record`.
Command Launch(const Installation& inst, const std::wstring& args, const std::wstring& record = L"") {
    static int count = 0;
    Command c;
    c.output = inst.File((L"out" + std::to_wstring(++count) + L".txt").c_str());
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileW(c.output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                             0, nullptr);
    if (out == INVALID_HANDLE_VALUE) Fail("cannot make an output file");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + inst.exe + L"\" " + args;
    SetEnvironmentVariableW(L"KALVORETH_POWER_RECORD", record.empty() ? nullptr : record.c_str());
    const BOOL ok = CreateProcessW(inst.exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, inst.dir.c_str(),
                                   &si, &pi);
    SetEnvironmentVariableW(L"KALVORETH_POWER_RECORD", nullptr);
    CloseHandle(out);
    if (!ok) Fail("cannot start kalvoreth.exe " + Utf8(args));
    CloseHandle(pi.hThread);
    c.process = pi.hProcess;
    return c;
}

std::string Output(const Command& c) {
    std::ifstream in(c.output.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for the command's end: its exit status, its output in `said`.
int Finish(Command& c, std::string& said, int ms = 20000) {
    if (WaitForSingleObject(c.process, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) {
        TerminateProcess(c.process, 9);
        Fail("the command did not end: " + Output(c));
    }
    DWORD code = 99;
    GetExitCodeProcess(c.process, &code);
    CloseHandle(c.process);
    c.process = nullptr;
    said = Output(c);
    return static_cast<int>(code);
}

void Expect(const Installation& inst, const std::wstring& args, int status, const std::string& part) {
    Command c = Launch(inst, args);
    std::string said;
    const int got = Finish(c, said);
    probe::Expect(got == status, Utf8(args) + ": status " + std::to_string(got) + ", not " + std::to_string(status) +
                                     ": " + said);
    probe::Expect(said.find(part) != std::string::npos, Utf8(args) + ": said '" + said + "', not '" + part + "'");
}

bool Armed(const Installation& inst) {
    Command c = Launch(inst, L"--status --json");
    std::string said;
    Finish(c, said);
    return said.find("\"armed\": true") != std::string::npos;
}

bool Recorded(const std::wstring& record) {
    std::ifstream in(record.c_str());
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("shutdown", 0) == 0) return true;
    return false;
}

std::wstring Clock(std::time_t t) {
    std::tm lt{};
    localtime_s(&lt, &t);
    wchar_t text[8];
    std::swprintf(text, 8, L"%02d:%02d", lt.tm_hour, lt.tm_min);
    return text;
}

// The reminder of the missing desktop shortcut, which a fresh folder shows at the start.
void AnswerReminder(DWORD pid) {
    HWND box = WaitDialogWith(pid, kMessageBoxText, kStartMs);
    probe::Expect(box != nullptr, "the missing desktop shortcut is reported");
    Click(box, IDOK);
    probe::Expect(WaitFor(5000, [&] { return !IsWindow(box); }), "the reminder closes");
}

void Run(const std::string& program) {
    const Installation first = Install(program);
    const Installation second = Install(program);
    const std::wstring firstRecord = first.File(L"power.txt"), secondRecord = second.File(L"power.txt");

    Expect(first, L"--version", 0, "kalvoreth ");
    Expect(first, L"--help", 0, "settings.txt");
    Expect(first, L"--status", 1, "is running");
    Expect(first, L"--cancel", 1, "is running");
    Expect(first, L"--in 25h", 2, "out of range");
    Expect(first, L"--at 12:3", 2, "not a clock time");
    Expect(first, L"--cancel --hibernate", 2, "go with --in or --at");
    Expect(first, L"--status", 1, "is running");  // the bad ones started nothing

    const std::time_t deadline = WholeMinuteAhead(30);
    const std::wstring at = Clock(deadline);

    // The first copy: started by --in, then re-armed for the deadline.
    Command starter = Launch(first, L"--in 45m", firstRecord);
    probe::Expect(WaitFor(kStartMs, [&] { return Armed(first); }), "--in starts the first copy and arms it");
    DWORD firstPid = GetProcessId(starter.process);
    AnswerReminder(firstPid);
    Expect(first, L"--status --json", 0, "\"mode\": \"clock\"");
    Expect(first, L"--at " + at, 0, "armed: shutdown at " + Utf8(at) + " (clock time)");

    // The second copy: a countdown, the deadline, then cancelled.
    Command secondStarter = Launch(second, L"--in 1h", secondRecord);
    probe::Expect(WaitFor(kStartMs, [&] { return Armed(second); }), "--in starts the second copy and arms it");
    const DWORD secondPid = GetProcessId(secondStarter.process);
    AnswerReminder(secondPid);
    Expect(second, L"--status --json", 0, "\"mode\": \"countdown\"");
    Expect(second, L"--at " + at, 0, "armed: shutdown at " + Utf8(at));
    Expect(second, L"--cancel", 0, "cancelled");
    Expect(second, L"--status --json", 0, "\"armed\": false");
    Expect(first, L"--in 5m --now", 2, "unknown option");
    Expect(first, L"--status --json", 0, "\"deadline\": \"" + Utf8(at) + "\"");

    // The deadline: the first copy's quit notice (answered by its own time-out), then its shutdown.
    probe::Expect(WaitFor(static_cast<int>(deadline - std::time(nullptr)) * 1000 + 15000, [&] { return Recorded(firstRecord); }),
                  "the first copy recorded its shutdown at the deadline");
    probe::Expect(std::time(nullptr) >= deadline, "not before the deadline");
    WaitFor(static_cast<int>(deadline + 3 - std::time(nullptr)) * 1000, [] { return false; });
    probe::Expect(!Recorded(secondRecord), "the cancelled copy recorded no power-off");

    // The current minute asks first; while it asks, other commands are refused.
    Expect(second, L"--in 2h", 0, "armed");
    if (std::time(nullptr) % 60 >= 50) Sleep(static_cast<DWORD>(61 - std::time(nullptr) % 60) * 1000);
    Command asker = Launch(second, L"--at " + Clock(std::time(nullptr)));
    HWND box = WaitDialogWith(secondPid, kMessageBoxText, 15000);
    probe::Expect(box != nullptr, "the current minute asks: " + Output(asker));
    ExpectEq(ItemText(box, kMessageBoxText), "終了しますか？", "the question");
    Expect(second, L"--cancel", 1, "busy");
    probe::Expect(!Recorded(secondRecord), "nothing before the answer");
    Click(box, IDYES);
    std::string said;
    const int status = Finish(asker, said);
    probe::Expect(status == 0 && said.rfind("powering off now: shutdown", 0) == 0, "after はい: " + said);
    probe::Expect(WaitFor(5000, [&] { return Recorded(secondRecord); }), "the second copy recorded its shutdown");

    for (Command* c : {&starter, &secondStarter}) {
        TerminateProcess(c->process, 9);
        WaitForSingleObject(c->process, 5000);
        CloseHandle(c->process);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s KALVORETH.EXE\n", argv[0]);
        return 2;
    }
    Run(argv[1]);
    std::printf("ok: remote commands\n");
    return 0;
}
