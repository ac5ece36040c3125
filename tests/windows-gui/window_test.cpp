// The real kalvoreth.exe, started as a separate process and read back through
// window messages: its window, its single instance, hiding into the tray and
// saving at close.
//
//   kalvoreth_window_test.exe CASE PATH-OF-KALVORETH.EXE
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <regex>

#include "Probe.h"

using namespace probe;

namespace {

constexpr int kStartMs = 30000;  // a first Wine start on a busy machine can be slow
constexpr int kMessageBoxText = 0xFFFF;

// Starts the program and waits for its window. A fresh folder has no desktop
// shortcut: the start-up check says so in a message box, which is answered.
HWND StartAndSettle(const Installation& inst, Running& run) {
    run = Start(inst);
    HWND main = WaitMainWindow(run.pid, kStartMs);
    Expect(main != nullptr, "the main window appears");
    HWND box = WaitDialogWith(run.pid, kMessageBoxText, kStartMs);
    Expect(box != nullptr, "the missing desktop shortcut is reported");
    ExpectEq(ItemText(box, kMessageBoxText), "ショートカットファイルが作成されていません", "message box text");
    ExpectEq(Text(box), "kalvoreth", "message box caption");
    Click(box, IDOK);
    Expect(WaitFor(5000, [&] { return !IsWindow(box); }), "the message box closes");
    return main;
}

void MainWindowTexts(const std::string& program) {
    const Installation inst = Install(program);
    Running run;
    HWND main = StartAndSettle(inst, run);
    ExpectEq(Text(main), "kalvoreth", "caption: the program's base name");
    Expect(IsWindowVisible(main) != FALSE, "the window shows");
    const std::map<int, std::string> texts = {
        {1001, "30m後に電源を切る"}, {1005, "指定時刻に電源を切る"}, {1012, "LINK"},
        {1010, "指定の時間"},       {1011, "SET"},                {1002, "30m"},
        {1003, "1h"},               {1004, "1h30m"},              {1013, "ｽﾀｰﾄｱｯﾌﾟ"},
    };
    for (const auto& [id, text] : texts) ExpectEq(ItemText(main, id), text, "control " + std::to_string(id));
    Expect(Checked(main, 1001), "the countdown radio is selected");
    Expect(!Checked(main, 1005), "the set-time radio is not");
    Expect(!Checked(main, 1013), "not registered for start with the PC");
    // The clock runs: the 100 ms timer reaches the logic.
    const std::regex clock("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    Expect(WaitFor(5000, [&] { return std::regex_match(ItemText(main, 1000), clock); }), "the clock shows the time");
    const std::string first = ItemText(main, 1000);
    Expect(WaitFor(3000, [&] { return ItemText(main, 1000) != first; }), "the clock ticks");
    // The edits: now plus the 30 minutes of the countdown.
    std::time_t later = std::time(nullptr) + 30 * 60;
    std::tm lt{};
    localtime_s(&lt, &later);
    const std::string hour = ItemText(main, 1006), minute = ItemText(main, 1007);
    Expect(std::stoi(hour) * 60 + std::stoi(minute) - (lt.tm_hour * 60 + lt.tm_min) <= 1 &&
               std::stoi(hour) * 60 + std::stoi(minute) - (lt.tm_hour * 60 + lt.tm_min) >= -1,
           "the edits show now + 30 minutes: " + hour + ":" + minute);
    // The system menu's About entry opens the About box.
    PostMessageW(main, WM_SYSCOMMAND, 16, 0);
    HWND about = WaitDialogWith(run.pid, IDOK, 5000);
    Expect(about != nullptr, "About opens");
    ExpectEq(Text(about), "Kalvorethのﾊﾞｰｼﾞｮﾝ情報", "About caption");
    Click(about, IDOK);
    Expect(WaitFor(5000, [&] { return !IsWindow(about); }), "About closes");
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

void SecondStartEndsSilently(const std::string& program) {
    const Installation inst = Install(program);
    Running first;
    HWND main = StartAndSettle(inst, first);
    Running second = Start(inst);
    DWORD code = 1;
    Expect(WaitExit(second, kStartMs, code), "the second copy ends by itself");
    Expect(code == 0, "the second copy ends with 0");
    Expect(WaitMainWindow(second.pid, 0) == nullptr, "the second copy showed no window");
    Kill(second);
    Expect(IsWindowVisible(main) != FALSE, "the first copy goes on");
    PostMessageW(main, WM_CLOSE, 0, 0);
    Expect(WaitExit(first, 10000, code), "the first copy ends after WM_CLOSE");
    Kill(first);
}

void SetHidesIntoTray(const std::string& program) {
    const Installation inst = Install(program);
    Running run;
    HWND main = StartAndSettle(inst, run);
    Click(main, 1011);  // SET: arms the countdown and hides the window
    Expect(WaitFor(5000, [&] { return !IsWindowVisible(main); }), "SET hides the window");
    DWORD code = 0;
    Expect(!WaitExit(run, 1000, code), "the program stays in the tray");
    // Shown again from the tray menu's 時間の指定 (command 32775), disarmed.
    PostMessageW(main, WM_COMMAND, 32775, 0);
    Expect(WaitFor(5000, [&] { return IsWindowVisible(main) != FALSE; }), "時間の指定 shows the window");
    Expect(IsIconic(main) == FALSE, "時間の指定 shows the window restored, not minimised");
    PostMessageW(main, WM_CLOSE, 0, 0);
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

void CloseSavesCloseTime(const std::string& program) {
    const Installation inst = Install(program);
    const std::int32_t never = ReadSettingsInt(inst, 28);
    Running run;
    HWND main = StartAndSettle(inst, run);
    const auto before = static_cast<std::int32_t>(std::time(nullptr));
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
    const std::int32_t closed = ReadSettingsInt(inst, 28);
    Expect(closed != never, "offset 28 changed");
    Expect(closed >= before && closed <= static_cast<std::int32_t>(std::time(nullptr)),
           "offset 28 holds the close time");
}

// What the user changes in the window is what the logic reads: a click on the
// set-time radio, a typed time, the start-up check box (it asks first).
void UserChangesReachTheLogic(const std::string& program) {
    const Installation inst = Install(program);
    Running run;
    HWND main = StartAndSettle(inst, run);
    Click(main, 1005);
    Expect(WaitFor(5000, [&] { return Checked(main, 1005) && !Checked(main, 1001); }), "the set-time radio is on");
    SendDlgItemMessageW(main, 1006, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"4"));
    SendDlgItemMessageW(main, 1007, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"44"));
    // Ticks run meanwhile: what they write back is the typed time, not now + 30 minutes.
    Sleep(2500);
    ExpectEq(ItemText(main, 1006), "4", "the typed hour stays");
    ExpectEq(ItemText(main, 1007), "44", "the typed minute stays");
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
    Expect(ReadSettingsInt(inst, 0) == 1, "the set-time kind is saved");
    Expect(ReadSettingsInt(inst, 12) == 4 && ReadSettingsInt(inst, 16) == 44, "the typed time is saved");
}

// A fresh settings file made on a machine in UTC (its never-saved mark is
// 2011-01-01 00:00 UTC) centres the first window on a PC in Japan (the test
// runs with TZ=Asia/Tokyo, which Wine follows).
void FreshFileFromAnotherZone(const std::string& program) {
    const Installation inst = Install(program);
    FILE* f = _wfopen(inst.File(L"settings.txt").c_str(), L"r+b");
    Expect(f != nullptr, "settings.txt opens");
    const unsigned char mark[4] = {0x80, 0x6e, 0x1e, 0x4d};  // 1293840000, little-endian
    std::fseek(f, 28, SEEK_SET);
    Expect(std::fwrite(mark, 1, 4, f) == 4, "the mark is written");
    std::fclose(f);
    Running run;
    HWND main = StartAndSettle(inst, run);
    // The program runs in Japan's time: its clock is 9 hours ahead of UTC.
    const std::regex clock("([0-2][0-9]):[0-5][0-9]:[0-5][0-9]");
    std::smatch shown;
    std::string text;
    Expect(WaitFor(5000, [&] { return std::regex_match(text = ItemText(main, 1000), shown, clock); }), "the clock shows");
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_s(&utc, &now);
    const int hour = std::stoi(shown[1].str());
    Expect(hour == (utc.tm_hour + 9) % 24 || hour == (utc.tm_hour + 10) % 24, "the clock is in Tokyo's zone: " + text);
    RECT desk{}, r{};
    GetWindowRect(GetDesktopWindow(), &desk);
    GetWindowRect(main, &r);
    Expect(r.left == (desk.right - desk.left) / 2 - 123 && r.top == (desk.bottom - desk.top) / 2 - 129,
           "the window is centred, at " + std::to_string(r.left) + "," + std::to_string(r.top));
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

// The open-file dialog (its library is loaded on first use) opens and cancels.
void OpenFileDialogOpens(const std::string& program) {
    const Installation inst = Install(program);
    Running run;
    HWND main = StartAndSettle(inst, run);
    PostMessageW(main, WM_COMMAND, 32771, 0);  // the tray menu's link_path.txtを入れ替える
    HWND open = WaitDialogWith(run.pid, IDCANCEL, 20000);
    Expect(open != nullptr, "the open-file dialog appears");
    PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    Expect(WaitFor(5000, [&] { return !IsWindow(open); }), "the dialog closes");
    Expect(IsWindow(main) && IsWindowVisible(main), "the window is still there");
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

// The minute's up-down reaches the logic before it steps: 12:59 up gives 13:00,
// and 0:00 down gives 23:59.
void MinuteSpinCarries(const std::string& program) {
    const Installation inst = Install(program);
    Running run;
    HWND main = StartAndSettle(inst, run);
    Click(main, 1005);
    Expect(WaitFor(5000, [&] { return Checked(main, 1005); }), "the set-time radio is selected");
    HWND spin = GetDlgItem(main, 1009);
    RECT r{};
    GetClientRect(spin, &r);
    auto press = [&](bool up) {
        const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
        PostMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(spin, WM_LBUTTONUP, 0, at);
    };
    const struct {
        const wchar_t *hour, *minute;
        bool up;
        const char *wantHour, *wantMinute;
    } steps[] = {{L"12", L"59", true, "13", "0"}, {L"0", L"0", false, "23", "59"}, {L"23", L"59", true, "0", "0"}};
    for (const auto& step : steps) {
        SendDlgItemMessageW(main, 1006, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(step.hour));
        SendDlgItemMessageW(main, 1007, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(step.minute));
        press(step.up);
        const std::string what = Utf8(step.hour) + ":" + Utf8(step.minute) + (step.up ? " up" : " down");
        Expect(WaitFor(5000, [&] { return ItemText(main, 1007) == step.wantMinute; }), what + ": the minute wraps");
        ExpectEq(ItemText(main, 1006), step.wantHour, what + ": the hour carries");
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

// Suspend stops the tick and resume starts it again with a start-up sequence
// (whose shortcut check reports the missing desktop shortcut once more).
void PowerBroadcastsReachTheLogic(const std::string& program) {
    const Installation inst = Install(program);
    Running run;
    HWND main = StartAndSettle(inst, run);
    SendMessageW(main, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    Sleep(300);
    const std::string stopped = ItemText(main, 1000);
    Sleep(2500);
    ExpectEq(ItemText(main, 1000), stopped, "the clock stands still after the suspend");
    PostMessageW(main, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    HWND box = WaitDialogWith(run.pid, kMessageBoxText, 10000);
    Expect(box != nullptr, "the resume runs the start-up sequence");
    ExpectEq(ItemText(box, kMessageBoxText), "ショートカットファイルが作成されていません", "message box text");
    Click(box, IDOK);
    Expect(WaitFor(5000, [&] { return ItemText(main, 1000) != stopped; }), "the clock runs again after the resume");
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

// Starts the program with its power requests recorded in `record`, not made.
HWND StartRecordingPower(const Installation& inst, const std::wstring& record, Running& run) {
    SetEnvironmentVariableW(L"KALVORETH_POWER_RECORD", record.c_str());
    HWND main = StartAndSettle(inst, run);
    SetEnvironmentVariableW(L"KALVORETH_POWER_RECORD", nullptr);
    return main;
}

// Arms the shown window for the clock time `deadline` (set-time mode, SET), as a
// user would; the window then hides into the tray.
void ArmForClockTime(HWND main, std::time_t deadline) {
    std::tm lt{};
    localtime_s(&lt, &deadline);
    Click(main, 1005);
    Expect(WaitFor(5000, [&] { return Checked(main, 1005); }), "the set-time radio is selected");
    SendDlgItemMessageW(main, 1006, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_wstring(lt.tm_hour).c_str()));
    SendDlgItemMessageW(main, 1007, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_wstring(lt.tm_min).c_str()));
    Click(main, 1011);
    Expect(WaitFor(5000, [&] { return !IsWindowVisible(main); }), "SET arms and hides the window");
}

// The power requests the platform recorded instead of making them.
std::string Recorded(const std::wstring& record) {
    std::ifstream in(record.c_str());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool ShutdownRecorded(const std::wstring& record) {
    const std::string lines = "\n" + Recorded(record);
    return lines.find("\nshutdown") != std::string::npos;
}

// Armed for the next minute (too close for the extend prompt, which opens three
// minutes before): the quit notice, then the shutdown request, which the
// platform records instead of making it.
void PowerRequestAtDeadline(const std::string& program) {
    const Installation inst = Install(program);
    const std::wstring record = inst.File(L"power.txt");
    Running run;
    HWND main = StartRecordingPower(inst, record, run);

    // The set time: the next minute, or the one after when the next is too close
    // for the quit notice (15 s before).
    const std::time_t deadline = WholeMinuteAhead(20);
    ArmForClockTime(main, deadline);

    HWND quit = WaitDialogWith(run.pid, IDCANCEL, static_cast<int>(deadline - std::time(nullptr)) * 1000 + 5000);
    Expect(quit != nullptr, "the quit notice opens before the deadline");
    ExpectEq(ItemText(quit, kMessageBoxText), "終了します", "quit notice text");
    Expect(std::time(nullptr) >= deadline - 16, "the quit notice opens 15 s before the deadline");
    Click(quit, IDOK);

    // Windows would now shut down; the program waits for it, still running.
    const bool shutdown =
        WaitFor(static_cast<int>(deadline - std::time(nullptr)) * 1000 + 5000, [&] { return ShutdownRecorded(record); });
    Expect(std::time(nullptr) >= deadline, "not before the deadline");
    Expect(shutdown, "the shutdown request was recorded: " + Recorded(record));
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

// A forward step of the wall clock over the deadline, told to the program as
// Windows tells it (WM_TIMECHANGE), while its window is in the tray and its timer
// sleeps until the quit notice's moment: the notice and the shutdown come at
// once, late, not when the timer would have come. The wall clock of this test and
// of the program it starts is the real one plus an offset that libfaketime reads
// from a file (the test runs with the library preloaded and KAL_FAKETIME_FILE
// naming that file); the monotonic clock, and Wine's timers, keep to the real one.
// The wall clock of every Wine process of the test (libfaketime reads the
// offset from KAL_FAKETIME_FILE on every look at the clock); the case is skipped
// without the library.
std::function<void(long long)> FakeClock() {
    char file[512] = {};
    if (!GetEnvironmentVariableA("KAL_FAKETIME_FILE", file, sizeof file)) {
        std::printf("SKIP: no libfaketime\n");
        std::exit(77);
    }
    const std::wstring offsetFile = WindowsPath(file);
    // The file is replaced whole, never seen half written.
    return [offsetFile](long long seconds) {
        const std::wstring fresh = offsetFile + L".new";
        {
            std::ofstream out(fresh.c_str(), std::ios::binary | std::ios::trunc);
            out << (seconds >= 0 ? "+" : "") << seconds << "\n";
        }
        Expect(MoveFileExW(fresh.c_str(), offsetFile.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE, "the clock's offset is set");
    };
}

void ClockStepOverTheDeadline(const std::string& program) {
    const auto setOffset = FakeClock();
    setOffset(0);
    const Installation inst = Install(program);
    const std::wstring record = inst.File(L"power.txt");
    Running run;
    HWND main = StartRecordingPower(inst, record, run);

    // The set time: more than the extend prompt's 3 minutes ahead, so that
    // nothing is due before the step.
    const std::time_t deadline = WholeMinuteAhead(200);
    ArmForClockTime(main, deadline);
    // The timer now sleeps until the next minute: the step comes early in a
    // minute, at least 20 s before that.
    Expect(WaitFor(65000, [] {
               const std::time_t t = std::time(nullptr);
               return t % 60 >= 2 && t % 60 <= 40;
           }),
           "a moment early in a minute");

    // The clock steps over the extend prompt and the quit notice, to 5 s after the deadline.
    setOffset(static_cast<long long>(deadline - std::time(nullptr)) + 5);
    const ULONGLONG stepped = GetTickCount64();
    SendMessageTimeoutW(main, WM_TIMECHANGE, 0, 0, SMTO_NORMAL, 5000, nullptr);
    HWND quit = WaitDialogWith(run.pid, IDCANCEL, 5000);
    Expect(quit != nullptr, "the quit notice opens at once after the step");
    Expect(GetTickCount64() - stepped <= 5000, "at once, not when the timer would have come");
    ExpectEq(ItemText(quit, kMessageBoxText), "終了します", "quit notice text");
    Click(quit, IDOK);
    Expect(WaitFor(5000, [&] { return ShutdownRecorded(record); }),
           "the shutdown request was recorded soon after the step: " + Recorded(record));
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
    setOffset(0);
}

// Minimised with a list of no timed entry, the program sleeps through the
// minutes; a change of the list brings the minute's reload back, and the timed
// entry written into it opens at its second.
void ListEditedWhileMinimised(const std::string& program) {
    const auto setOffset = FakeClock();
    setOffset(0);
    const Installation inst = Install(program);
    {
        std::ofstream out(inst.File(L"mark.bat").c_str(), std::ios::binary | std::ios::trunc);
        out << "@echo opened> \"%~dp0opened.txt\"\r\n";
    }
    Running run;
    HWND main = StartAndSettle(inst, run);
    ShowWindow(main, SW_MINIMIZE);
    Expect(WaitFor(5000, [&] { return IsIconic(main) != FALSE; }), "the window is minimised");
    Sleep(1000);
    // 50 s into a minute: the next reload comes within 10 s.
    const std::time_t real = std::time(nullptr);
    setOffset((50 - real % 60 + 60) % 60);
    SendMessageTimeoutW(main, WM_TIMECHANGE, 0, 0, SMTO_NORMAL, 5000, nullptr);
    const std::time_t now = std::time(nullptr);
    std::time_t at = now - now % 60 + 63;
    char line[64] = {};
    std::strftime(line, sizeof line, " %H:%M:%S\r\n", std::localtime(&at));
    {
        std::ofstream out(inst.File(L"link_path.txt").c_str(), std::ios::binary | std::ios::trunc);
        out << Utf8(inst.File(L"mark.bat")) << line;
    }
    const std::wstring opened = inst.File(L"opened.txt");
    Expect(WaitFor(30000, [&] { return GetFileAttributesW(opened.c_str()) != INVALID_FILE_ATTRIBUTES; }),
           "the entry written into the list while minimised opened");
    Expect(std::time(nullptr) >= at, "at its second, not before");
    Expect(IsIconic(main) != FALSE, "the window stays minimised");
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
    setOffset(0);
}

// A blocking wait of the list run (the normal-start wait of 6 s before its wheel
// event) keeps the window alive: it answers messages within a second, so Windows
// never calls it "not responding"; no tick runs, and a click on SET waits until
// the run is over.
void WaitKeepsWindowAlive(const std::string& program) {
    const Installation inst = Install(program);
    {
        std::ofstream out(inst.File(L"link_path.txt").c_str(), std::ios::binary | std::ios::trunc);
        out << "C006";
    }
    Running run;
    HWND main = StartAndSettle(inst, run);
    const std::regex clock("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    Expect(WaitFor(5000, [&] { return std::regex_match(ItemText(main, 1000), clock); }), "the clock shows the time");
    Click(main, 1012);  // LINK: the run waits 6 s, sends its wheel event, waits 1 s
    Sleep(1500);
    const std::string clockInWait = ItemText(main, 1000);
    Click(main, 1011);  // SET: would hide the window
    for (int i = 0; i < 4; ++i) {
        DWORD_PTR result = 0;
        const ULONGLONG before = GetTickCount64();
        const LRESULT answered =
            SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &result);
        Expect(answered != 0, "the window answers within a second during the wait (try " + std::to_string(i) + ")");
        const ULONGLONG took = GetTickCount64() - before;
        if (took < 800) Sleep(static_cast<DWORD>(800 - took));
    }
    Expect(IsWindowVisible(main) != FALSE, "the click on SET waits for the end of the run");
    ExpectEq(ItemText(main, 1000), clockInWait, "no tick runs inside the wait");
    Expect(WaitFor(10000, [&] { return !IsWindowVisible(main); }), "after the run, SET (or LINK) arms and hides");
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 10000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

// A suspend announced during a blocking wait of the list run is prepared for at
// once: the program of the list's CLOSE line (here Notepad) is closed before the
// sleep, not after the resume when the wait is over.
void SuspendDuringWaitClosesAtOnce(const std::string& program) {
    const Installation inst = Install(program);
    {
        std::ofstream out(inst.File(L"link_path.txt").c_str(), std::ios::binary | std::ios::trunc);
        out << "CLOSE notepad.exe\r\nC012";
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"notepad.exe";
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        Fail("cannot start notepad.exe");
    CloseHandle(pi.hThread);
    const auto notepadWindow = [&] {
        struct Search {
            DWORD pid;
            bool found;
        } search{pi.dwProcessId, false};
        EnumWindows(
            [](HWND w, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == s->pid && IsWindowVisible(w)) s->found = true;
                return !s->found;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    };
    Expect(WaitFor(20000, notepadWindow), "Notepad shows");

    Running run;
    HWND main = StartAndSettle(inst, run);
    Click(main, 1012);  // LINK: the run waits 12 s before its wheel event
    Sleep(1500);
    const ULONGLONG noticed = GetTickCount64();
    PostMessageW(main, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    const bool closed = WaitForSingleObject(pi.hProcess, 6000) == WAIT_OBJECT_0;
    if (!closed) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    Expect(closed, "Notepad is closed before the sleep, inside the wait");
    Expect(GetTickCount64() - noticed < 8000, "closed before the wait was over");
    PostMessageW(main, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    Expect(WaitExit(run, 20000, code), "the program ends after WM_CLOSE");
    Kill(run);
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, std::function<void(const std::string&)>> cases = {
        {"main-window", MainWindowTexts},
        {"second-start", SecondStartEndsSilently},
        {"set-hides", SetHidesIntoTray},
        {"close-saves", CloseSavesCloseTime},
        {"power-at-deadline", PowerRequestAtDeadline},
        {"minute-carry", MinuteSpinCarries},
        {"power-broadcast", PowerBroadcastsReachTheLogic},
        {"wait-alive", WaitKeepsWindowAlive},
        {"wait-suspend", SuspendDuringWaitClosesAtOnce},
        {"user-changes", UserChangesReachTheLogic},
        {"open-file", OpenFileDialogOpens},
        {"fresh-file-zone", FreshFileFromAnotherZone},
        {"clock-step", ClockStepOverTheDeadline},
        {"list-edit-minimised", ListEditedWhileMinimised},
    };
    if (argc != 3 || !cases.count(argv[1])) {
        std::fprintf(stderr, "usage: %s CASE KALVORETH.EXE\n", argv[0]);
        return 2;
    }
    cases.at(argv[1])(argv[2]);
    std::printf("ok: %s\n", argv[1]);
    return 0;
}
