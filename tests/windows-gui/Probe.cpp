/*
 * Sets up copies of the program in temporary folders, runs them as separate processes and works
 * their windows from outside with messages. Install makes the folder that Start runs in, the
 * process id from Start leads to the windows, and the window handles found go to the functions
 * that read and click. The shared state is g_started: Start adds a process handle, Kill takes it
 * out, and Fail ends whatever is still listed before it exits. Text is UTF-8 towards the tests and
 * UTF-16 towards Windows.
 */
#include "Probe.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

namespace probe {

namespace {
// The programs started by the test, ended when it fails.
std::vector<HANDLE> g_started;
}  // namespace

void Fail(const std::string& message) {
    // A child process outlives its parent on Windows, so the listed ones are ended first. Their
    // handles must still be open here.
    for (HANDLE process : g_started) TerminateProcess(process, 9);
    std::fprintf(stderr, "FAIL: %s\n", message.c_str());
    std::fflush(stderr);
    ExitProcess(1);
}

void Expect(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

void ExpectEq(const std::string& got, const std::string& want, const std::string& what) {
    if (got != want) Fail(what + ": got \"" + got + "\", want \"" + want + "\"");
}

std::wstring Wide(const std::string& utf8) {
    // The conversion call treats a length of 0 as an error, so empty text returns early. Otherwise
    // the first call measures and the second fills; with an explicit length no terminator is
    // counted.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring WindowsPath(const std::string& path) {
    std::wstring w = Wide(path);
    // Only a leading slash gets the drive. "C:/a" or a relative path just has its slashes turned.
    if (!w.empty() && w[0] == L'/') w = L"Z:" + w;
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

namespace {
void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) Fail("cannot write " + Utf8(path));
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    // Empty content passes, as 0 bytes written equals its size; this is how the empty
    // link_path.txt is made.
    if (written != bytes.size()) Fail("short write of " + Utf8(path));
}

std::string ReadFileBytes(const std::wstring& path) {
    // A file that cannot be opened gives an empty string, not a failure; ReadSettingsInt then
    // reports it as short.
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: 10000 is 0x2710 and is stored as 10 27 00 00. The string must already reach
// offset + 4, as nothing grows here.
void PutInt(std::string& bytes, int offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(offset + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
}  // namespace

Installation Install(const std::string& program) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    Installation inst;
    inst.dir = std::wstring(temp) + L"kalvoreth-gui-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount64());
    // Fails also when the folder exists, so a name already in use ends the test instead of mixing
    // in older files.
    if (!CreateDirectoryW(inst.dir.c_str(), nullptr)) Fail("cannot make the test folder");
    inst.exe = inst.File(L"kalvoreth.exe");
    if (!CopyFileW(WindowsPath(program).c_str(), inst.exe.c_str(), TRUE)) Fail("cannot copy " + program);

    // settings.txt: 23 little-endian ints, as a fresh installation has them.
    std::tm never{};
    // tm_year counts from 1900 and tm_mon stays 0, so this is 1 January 2011, local midnight. It
    // becomes field 7, at byte offset 28, and marks a position never saved.
    never.tm_year = 111;
    never.tm_mday = 1;
    never.tm_isdst = -1;
    std::string settings(92, '\0');
    const std::int32_t fields[23] = {0, 0, 0, 0, 0, 1, 0, static_cast<std::int32_t>(std::mktime(&never)), 0, 0, 12, 0,
                                     5, 0, 0, 0, 0, 10000, 10000, 10, 1, 0, 0};
    for (int i = 0; i < 23; ++i) PutInt(settings, i * 4, fields[i]);
    WriteFileBytes(inst.File(L"settings.txt"), settings);
    WriteFileBytes(inst.File(L"link_path.txt"), "");
    return inst;
}

std::int32_t ReadSettingsInt(const Installation& inst, int offset) {
    const std::string bytes = ReadFileBytes(inst.File(L"settings.txt"));
    if (bytes.size() < static_cast<std::size_t>(offset + 4)) Fail("settings.txt is short");
    std::uint32_t v = 0;
    // Goes from the high byte down, so 10 27 00 00 becomes 10000 again. The unsigned char cast
    // keeps a byte of 0x80 or more from being sign-extended over the others.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset + i)]);
    return static_cast<std::int32_t>(v);
}

Running Start(const Installation& inst) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Quoted because the temporary path may hold spaces, and kept in a variable because
    // CreateProcessW may write into the command line it is given.
    std::wstring command = L"\"" + inst.exe + L"\"";
    if (!CreateProcessW(inst.exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, inst.dir.c_str(), &si,
                        &pi))
        Fail("cannot start kalvoreth.exe");
    CloseHandle(pi.hThread);
    // The list holds the same handle as the returned Running, not a duplicate, so it must be
    // closed only once, through Kill.
    g_started.push_back(pi.hProcess);
    return {pi.hProcess, pi.dwProcessId};
}

// On a time-out `code` is left untouched. The handle stays open either way, so Kill is still
// needed afterwards.
bool WaitExit(const Running& run, int ms, DWORD& code) {
    if (WaitForSingleObject(run.process, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(run.process, &code);
    return true;
}

void Kill(Running& run) {
    if (!run.process) return;
    if (WaitForSingleObject(run.process, 0) != WAIT_OBJECT_0) {
        TerminateProcess(run.process, 9);
        // TerminateProcess returns before the process is really gone, hence the wait.
        WaitForSingleObject(run.process, 5000);
    }
    // Taken out before the handle is closed; otherwise a later Fail would use a closed handle.
    std::erase(g_started, run.process);
    CloseHandle(run.process);
    // Makes a second Kill on the same Running do nothing.
    run.process = nullptr;
}

namespace {
struct Search {
    DWORD pid;
    int id;
    bool main;
    HWND found;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->pid) return TRUE;
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    // #32770 is the window class Windows gives to dialogs and message boxes.
    if (std::wstring(cls) != L"#32770") return TRUE;
    const bool isMain = GetDlgItem(hwnd, 1012) != nullptr;
    // The main window is accepted even while hidden; another dialog must be visible and must not
    // be the main window itself.
    if (s->main ? isMain : (!isMain && GetDlgItem(hwnd, s->id) && IsWindowVisible(hwnd))) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND Find(DWORD pid, int id, bool main, int ms) {
    Search s{pid, id, main, nullptr};
    WaitFor(ms, [&] {
        s.found = nullptr;
        // The result is not checked: EnumWindows also returns FALSE when Visit stops it at a
        // match, so only `found` tells.
        EnumWindows(&Visit, reinterpret_cast<LPARAM>(&s));
        return s.found != nullptr;
    });
    return s.found;
}
}  // namespace

HWND WaitMainWindow(DWORD pid, int ms) { return Find(pid, 0, true, ms); }

HWND WaitDialogWith(DWORD pid, int id, int ms) { return Find(pid, id, false, ms); }

std::string Text(HWND window) {
    wchar_t buffer[512] = {};
    // WM_GETTEXT is sent because GetWindowText does not read a control's text in another process.
    // The call blocks until the window answers, and text beyond 511 characters is cut.
    const LRESULT n = SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
    return Utf8(std::wstring(buffer, static_cast<std::size_t>(n)));
}

std::string ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    // A static without an id: 0xFFFF in a message box, -1 in an extended template.
    if (!item && id == 0xFFFF) item = GetDlgItem(dialog, -1);
    if (!item) Fail("no control " + std::to_string(id));
    return Text(item);
}

// A missing control answers 0 and so reads as unchecked, without a failure.
bool Checked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Click(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) Fail("no button " + std::to_string(id));
    // Posted: a click that opens a modal dialog does not return until it closes.
    PostMessageW(item, BM_CLICK, 0, 0);
}

std::time_t WholeMinuteAhead(int seconds) {
    const std::time_t now = std::time(nullptr);
    // Begins at the next full minute, even when now is one itself. With 30 seconds asked at
    // 12:00:40, 12:01:00 is only 20 away, so the loop moves on to 12:02:00.
    std::time_t t = now - now % 60 + 60;
    while (t - now < seconds) t += 60;
    return t;
}

}  // namespace probe
