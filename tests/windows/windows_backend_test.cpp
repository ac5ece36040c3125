// The Windows backend of the Platform port with real Win32 calls: folders,
// shortcuts, copy and delete results, opening a document of a test file
// type, processes and windows, the instance lock, the clock, the power
// seam, and the file access of the core. Paths carry Japanese names, in
// UTF-8 and in Shift-JIS (code page 932) as lines of an old list do.
#include "FileBytes.h"
#include "RewriteJournal.h"
#include "Fixture.h"
#include "KalvorethDlg.h"
#include "ScriptedView.h"
#include "WindowsPlatform.h"

// The program's show commands, named before <windows.h> turns SW_* into macros.
constexpr int kShowMaximized = kal::SW_MAXIMIZE;
constexpr int kShow = kal::SW_SHOW;

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#undef DeleteFile
#undef FindExecutable

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using kal::Platform;
using kal::WindowsPlatform;

// The buffer starts with one wide character per input byte, which is enough: a UTF-8 sequence of
// one to three bytes gives one UTF-16 unit and one of four bytes gives two. The call returns the
// true count and the string is cut to it. Empty input makes the call return 0 and gives an empty
// string.
std::wstring Wide(const std::string& utf8) {
    std::wstring w(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return w;
}

// Converts in two calls: the first, without a buffer, only measures, and the second fills a string
// of that size. The length is passed explicitly, so no terminating zero is counted or stored. The
// size depends on the code page: 試 takes three bytes in UTF-8 and two in 932.
std::string Narrow(const std::wstring& w, UINT cp = CP_UTF8) {
    const int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Goes through UTF-16, since Windows converts between a code page and UTF-16 only. The input must
// be valid UTF-8, and its characters must exist in code page 932 to survive the way.
std::string ShiftJis(const std::string& utf8) { return Narrow(Wide(utf8), 932); }

std::string Utf8(const std::filesystem::path& p) { return Narrow(p.wstring()); }

// A null module means the running program itself. The returned length leaves out the terminating
// zero, so the string is built from exactly n characters before the file name is taken off.
std::filesystem::path ThisFolder() {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return std::filesystem::path(std::wstring(buf, n)).parent_path();
}

// The helper is looked for beside the test program, whatever the current directory is; both must
// therefore be built into the same folder.
std::filesystem::path HelperPath() { return ThisFolder() / L"kal_helper.exe"; }

// Polls until `done` or about `ms` milliseconds have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    // Time is counted in sleeps of 50 ms, not by a clock: the default of 10000 allows 200 of them,
    // and the time spent inside the condition comes on top.
    for (int waited = 0; waited < ms; waited += 50) {
        if (done()) return true;
        Sleep(50);
    }
    // One more look after the last sleep, so a condition that came true during it still counts.
    // With ms of 0 the loop is skipped and this is the one check made.
    return done();
}

// Runs kal_helper.exe to its end and returns its exit status. In lock mode that is 0 for a free
// name and 1 for a held one. A start that fails gives -1, and 99 stays if the status can't be
// read, so neither is mistaken for an answer about the lock. Arguments are wrapped in quotes
// without escaping: they must hold no quote and not end in a backslash.
int RunHelper(const std::vector<std::wstring>& args) {
    std::wstring line = L"\"" + HelperPath().wstring() + L"\"";
    for (const auto& a : args) line += L" \"" + a + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The command line repeats the program path as its first word because the helper expects its
    // mode in argv[1]. It is passed through data() since CreateProcessW may write into that
    // buffer, so it can't be a constant string.
    if (!CreateProcessW(HelperPath().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    DWORD code = 99;
    WaitForSingleObject(pi.hProcess, 30000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

// A fresh folder with a Japanese name under the temporary folder, removed at the end.
class TempFolder {
public:
    // Process id and tick count keep the folder apart from those of other runs. The Japanese
    // characters and the space in its name are part of the tests: each path built from it has to
    // survive conversion and quoting.
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                (L"kalvoreth 試験 " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // Read-only files left by a test must not keep the folder.
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
            SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        // Errors go into ec and are dropped: an exception leaving a destructor would end the whole
        // test program.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path operator/(const std::wstring& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    // A directory iterator gives names in no set order, so they are sorted. The tests compare the
    // whole list with an expected one, which also shows up a file that should not be there, such
    // as a leftover temporary.
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().wstring());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// Creates or empties the file and writes the bytes unchanged, with no line-end conversion. This
// name hides the Win32 function of the same name, hence the :: on the call inside. ASSERT_NE needs
// a void function and leaves only this one on failure; the calling test goes on.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

std::string RawRead(const std::filesystem::path& p);

// Reads through the core's own ReadFileBytes, so a test that checks contents this way also depends
// on that function. A failed read is recorded as a test failure and the test still continues with
// whatever is in out.
std::string ReadFile(const std::filesystem::path& p) {
    std::string out;
    EXPECT_TRUE(kal::ReadFileBytes(Utf8(p), out));
    return out;
}

// ---------------------------------------------------------------- folders and shortcuts

TEST(WindowsFolders, DesktopAndStartupAreTheUsersFolders) {
    WindowsPlatform platform;
    const std::string desktop = platform.DesktopFolder(), startup = platform.StartupFolder();
    EXPECT_NE(desktop, startup);
    for (const std::string& folder : {desktop, startup}) {
        ASSERT_FALSE(folder.empty());
        const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << folder;
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << folder;
    }
    EXPECT_EQ(platform.PathSeparator(), '\\');
    EXPECT_EQ(platform.ShortcutSuffix(), ".lnk");
}

// The links are made in the real desktop and start-up folders of the user running the tests, not
// in the temporary folder. Their name therefore carries the process id, and the destructor has to
// remove them whatever the test did.
class ShortcutTest : public ::testing::Test {
protected:
    ShortcutTest() {
        const std::string name = "カルヴォレス 試験 " + std::to_string(GetCurrentProcessId()) + ".lnk";
        desktopLink = platform.DesktopFolder() + "\\" + name;
        startupLink = platform.StartupFolder() + "\\" + name;
        // A program with a Japanese name as the shortcut's target.
        CopyFileW(HelperPath().c_str(), (folder / L"起動 プログラム.exe").c_str(), FALSE);
        target = Utf8(folder / L"起動 プログラム.exe");
    }
    // The attributes are reset first because DeleteFileW refuses a read-only file, and one test
    // leaves its link in that state. Links that were not made just let both calls fail, which is
    // ignored.
    ~ShortcutTest() override {
        for (const std::string& p : {desktopLink, startupLink}) {
            SetFileAttributesW(Wide(p).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(Wide(p).c_str());
        }
    }
    WindowsPlatform platform;
    TempFolder folder;
    std::string desktopLink, startupLink, target;
};

TEST_F(ShortcutTest, MadeOnTheDesktopResolvedCopiedToStartupAndDeleted) {
    ASSERT_TRUE(platform.CreateShortcut(desktopLink, target));
    EXPECT_TRUE(platform.FileExists(desktopLink));
    // The target comes back in UTF-8 in both checks: the encoding of the link's name affects only
    // how the link is found, not the answer.
    EXPECT_EQ(platform.ResolveShortcutTarget(desktopLink), target);
    // The same link named in Shift-JIS, as a list line gives it.
    EXPECT_EQ(platform.ResolveShortcutTarget(ShiftJis(desktopLink)), target);

    EXPECT_EQ(platform.CopyFileNoOverwrite(desktopLink, startupLink), Platform::CopyResult::Ok);
    EXPECT_EQ(platform.ResolveShortcutTarget(startupLink), target);
    // A target that exists is told apart from the other failures. The next call has a source that
    // is missing and must give Failed, and must not leave an empty target behind.
    EXPECT_EQ(platform.CopyFileNoOverwrite(desktopLink, startupLink), Platform::CopyResult::TargetExists);
    EXPECT_EQ(platform.CopyFileNoOverwrite(desktopLink + ".missing", startupLink + ".x"), Platform::CopyResult::Failed);
    EXPECT_FALSE(platform.FileExists(startupLink + ".x"));

    EXPECT_EQ(platform.DeleteFile(startupLink), Platform::DeleteResult::Ok);
    EXPECT_FALSE(platform.FileExists(startupLink));
    // Deleting the same link again gives NotFound, not Ok, so a caller can tell a link it removed
    // from one that was already gone.
    EXPECT_EQ(platform.DeleteFile(startupLink), Platform::DeleteResult::NotFound);
    // A folder that is not there is another failure than a missing file.
    EXPECT_EQ(platform.DeleteFile(platform.StartupFolder() + "\\no such folder\\x.lnk"), Platform::DeleteResult::Failed);
}

TEST_F(ShortcutTest, APathOfTheSameFileHasTheSameCanonicalPath) {
    const std::string real = platform.CanonicalPath(target);
    EXPECT_EQ(real, target);
    // Another spelling of the same file: other case, '/' for '\\', a ".." on the way.
    std::wstring other = Wide(target);
    for (wchar_t& c : other) c = c == L'\\' ? L'/' : static_cast<wchar_t>(towupper(c));
    const std::size_t cut = other.rfind(L'/');
    other = other.substr(0, cut) + L"/../" + other.substr(other.rfind(L'/', cut - 1) + 1);
    EXPECT_EQ(platform.CanonicalPath(Utf8(other)), real);
    const std::string missing = Utf8(folder / L"無い.exe");
    EXPECT_EQ(platform.CanonicalPath(missing), missing);
}

TEST_F(ShortcutTest, FilesThatAreNoShortcutsHaveNoTarget) {
    // The suffix alone does not make a shortcut: this file is found but its contents are no link.
    // That gives the same empty answer as a path with no file behind it.
    WriteFile(folder / L"偽物.lnk", "not a shortcut");
    EXPECT_EQ(platform.ResolveShortcutTarget(Utf8(folder / L"偽物.lnk")), "");
    EXPECT_EQ(platform.ResolveShortcutTarget(Utf8(folder / L"無い.lnk")), "");
    EXPECT_EQ(platform.ResolveShortcutTarget(""), "");
}

TEST_F(ShortcutTest, AReadOnlyStartupShortcutIsNotDeleted) {
    ASSERT_TRUE(platform.CreateShortcut(startupLink, target));
    SetFileAttributesW(Wide(startupLink).c_str(), FILE_ATTRIBUTE_READONLY);
    // Failed and not NotFound: the link is there but can't be removed. The fixture's destructor
    // clears the mark afterwards and deletes it.
    EXPECT_EQ(platform.DeleteFile(startupLink), Platform::DeleteResult::Failed);
    EXPECT_TRUE(platform.FileExists(startupLink));
}

// ---------------------------------------------------------------- shell, processes, windows

// A file type of the tests, registered in the prefix (HKLM, where Wine's
// shell looks): its documents open in the helper's window with the
// document's path as caption.
void SetRegistryDefault(const std::wstring& key, const std::wstring& value) {
    HKEY h = nullptr;
    // Creates the key or opens the one already there, so a repeated run writes the same values
    // again. The program needs the right to write under HKEY_LOCAL_MACHINE.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // A null value name sets the key's default value, where the shell looks for the type and its
    // command. The size is in bytes and includes the terminating zero, as REG_SZ asks: a value of
    // 3 characters gives 8 bytes.
    RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
}

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetRegistryDefault(L"Software\\Classes\\.kaltestdoc", L"KalvorethTest.Document");
        SetRegistryDefault(L"Software\\Classes\\KalvorethTest.Document\\shell\\open\\command",
                           L"\"" + HelperPath().wstring() + L"\" window \"%1\"");
    }
    ~ShellTest() override {
        // No helper window outlives the test.
        for (const auto& p : platform.Processes()) {
            if (p.exeName != "kal_helper.exe") continue;
            if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(p.pid))) {
                TerminateProcess(h, 0);
                CloseHandle(h);
            }
        }
    }
    std::set<int> HelperPids() {
        std::set<int> pids;
        for (const auto& p : platform.Processes())
            if (p.exeName == "kal_helper.exe") pids.insert(p.pid);
        return pids;
    }
    // Settings of a program in LAUNCH mode with no waits, last saved long ago.
    void WriteLaunchSettings(const std::filesystem::path& dataFolder) {
        std::map<int, std::int32_t> settings{{0, 0},  {4, 0},  {8, 0},  {12, 0}, {16, 0}, {20, 0}, {24, 0}, {28, 1293807600},
                                             {32, 0}, {36, 0}, {40, 12}, {44, 0}, {48, 5}, {52, 0}, {56, 0}, {60, 0},
                                             {64, 0}, {68, 0}, {72, 0},  {76, 0}, {80, 1}, {84, 0}, {88, 0}};
        WriteFile(dataFolder / L"settings.txt", kal::SettingsBytes(settings));
    }
    // The captions of the helper's windows (each shows the document it opened).
    std::set<std::wstring> HelperCaptions(std::size_t atLeast) {
        std::set<std::wstring> captions;
        WaitFor([&] {
            captions.clear();
            const std::set<int> pids = HelperPids();
            for (const auto& w : platform.TopLevelWindows()) {
                if (!pids.count(w.pid) || !w.visible) continue;
                wchar_t caption[512] = {};
                GetWindowTextW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w.id)), caption, 512);
                captions.insert(caption);
            }
            return captions.size() >= atLeast;
        });
        return captions;
    }
    WindowsPlatform platform;
    TempFolder folder;
};

TEST_F(ShellTest, ADocumentOpensInItsProgramWhoseWindowIsFoundAndClosedPolitely) {
    const std::filesystem::path doc = folder / L"予定表 ２０２６.kaltestdoc";
    WriteFile(doc, "x");
    // The answer is the bare file name of the program, without its folder, in the same form as
    // exeName in the process list, so the two can be compared.
    EXPECT_EQ(platform.FindExecutable(Utf8(doc)), "kal_helper.exe");
    EXPECT_EQ(platform.FindExecutable(ShiftJis(Utf8(doc))), "kal_helper.exe");

    // The line as UTF-8 and as Shift-JIS: the same document either way.
    for (const std::string& line : {Utf8(doc), ShiftJis(Utf8(doc))}) {
        const std::set<int> before = HelperPids();
        ASSERT_TRUE(platform.ShellOpen(line, kShowMaximized));
        int pid = 0;
        // The new process may not be in the list yet when ShellOpen returns, so its arrival is
        // polled for. Zero stands for not found.
        ASSERT_TRUE(WaitFor([&] {
            for (int p : HelperPids())
                if (!before.count(p)) pid = p;
            return pid != 0;
        }));
        EXPECT_EQ(platform.ProcessExeName(pid), "kal_helper.exe");

        // Its main window: top-level, not owned, visible, in the list of windows.
        std::uint64_t window = 0;
        // A process is listed before it has made its window, so this needs a second wait. The
        // window is matched by process id, which keeps windows of other programs out.
        ASSERT_TRUE(WaitFor([&] {
            for (const auto& w : platform.TopLevelWindows())
                if (w.pid == pid && w.visible && !w.owned) window = w.id;
            return window != 0;
        }));
        // The platform hands out window handles as 64-bit integers. Going through uintptr_t brings
        // the value to pointer size before it becomes a handle again.
        const HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
        wchar_t caption[512] = {};
        GetWindowTextW(hwnd, caption, 512);
        EXPECT_EQ(std::filesystem::path(caption), doc);  // the path arrived whole, in UTF-16

        // Opened before the close is requested: afterwards the process may be gone and its id no
        // longer usable. The held handle stays valid past the end of the process, and SYNCHRONIZE
        // is all that waiting needs.
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
        ASSERT_NE(process, nullptr);
        platform.RequestWindowClose(window);
        // The helper leaves its message loop once its window is destroyed, so an end within 10 s
        // shows that the close request reached the window. Nothing in this test has terminated the
        // process by force up to here.
        EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
        CloseHandle(process);
        EXPECT_FALSE(HelperPids().count(pid));
    }
}

TEST_F(ShellTest, AMissingDocumentFailsWithoutAProgram) {
    // The file type is registered by the fixture, so what makes these calls fail is the missing
    // file and not an unknown suffix.
    const std::string missing = Utf8(folder / L"無い文書.kaltestdoc");
    EXPECT_FALSE(platform.ShellOpen(missing, kShow));
    EXPECT_EQ(platform.FindExecutable(missing), "");
    EXPECT_FALSE(platform.ShellOpen("", kShow));
}

TEST_F(ShellTest, ProcessesAndWindowsIncludeThisProgram) {
    const int self = static_cast<int>(GetCurrentProcessId());
    const auto processes = platform.Processes();
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [&](const auto& p) {
        return p.pid == self && p.exeName == "windows_backend_test.exe";
    }));
    EXPECT_EQ(platform.ProcessExeName(self), "windows_backend_test.exe");
    EXPECT_EQ(platform.ProcessExeName(-5), "");
    // A window of our own, owned by another: listed as owned and hidden.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A top-level window given another as its parent becomes owned by it, since WS_CHILD is not
    // set. Neither window has WS_VISIBLE, so both must be listed as hidden.
    HWND owned = CreateWindowExW(0, L"STATIC", L"owned", WS_OVERLAPPED, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner && owned);
    bool sawOwner = false, sawOwned = false;
    for (const auto& w : platform.TopLevelWindows()) {
        const HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w.id));
        // The flag is set only when the handle turns up in the list, so a window that is left out
        // fails the test just as one with wrong attributes does.
        if (h == owner) sawOwner = !w.owned && !w.visible && w.pid == self;
        if (h == owned) sawOwned = w.owned && !w.visible && w.pid == self;
    }
    EXPECT_TRUE(sawOwner);
    EXPECT_TRUE(sawOwned);
    // The owned window goes first: destroying the owner would take it along, and the second call
    // would then get a dead handle.
    DestroyWindow(owned);
    DestroyWindow(owner);
}

// The list run of the program itself on this backend: lines in Shift-JIS and
// in UTF-8 name documents with Japanese names; the run opens them and writes
// back the lines it does not change byte for byte.
TEST_F(ShellTest, ListLinesInShiftJisAndUtf8OpenTheirDocumentsAndKeepTheirBytes) {
    const std::filesystem::path memo = folder / L"会議メモ.kaltestdoc", report = folder / L"日報 ２.kaltestdoc",
                                later = folder / L"来週.kaltestdoc";
    for (const auto& doc : {memo, report, later}) WriteFile(doc, "x");
    const std::string comment = "//" + ShiftJis("予定: 来週の分");
    const std::string list = ShiftJis(Utf8(memo)) + "\r\n" + Utf8(report) + "\r\n-" + ShiftJis(Utf8(later)) + "\r\n" + comment;
    WriteFile(folder / L"link_path.txt", list);
    WriteLaunchSettings(folder.path());

    kal::ScriptedView view;
    kal::CKalvorethDlg dlg(platform, view);
    dlg.m_strDataDir = Utf8(folder.path());
    dlg.OnInitDialog();
    dlg.RunLinkList();

    // The skipped line loses its mark; every other byte is as it was.
    EXPECT_EQ(ReadFile(folder / L"link_path.txt"),
              ShiftJis(Utf8(memo)) + "\r\n" + Utf8(report) + "\r\n" + ShiftJis(Utf8(later)) + "\r\n" + comment);
    for (const auto& m : view.messages) ADD_FAILURE() << "message: " << m.text;
    // Two documents opened, each in a window with its own path as caption.
    EXPECT_EQ(HelperCaptions(2), (std::set<std::wstring>{memo.wstring(), report.wstring()}));
}

// A list of the design's program, in Shift-JIS, whose half-width katakana
// bytes also form valid UTF-8 (C3 BD, D0 BD): read as Shift-JIS, as the
// whole file says, the document opens.
TEST_F(ShellTest, AShiftJisLineWhoseBytesAlsoFormUtf8OpensItsDocument) {
    // An ASCII folder, so that the whole line is katakana and ASCII.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / (L"kal-kana-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(base / L"ﾃｽ");
    const std::filesystem::path doc = base / L"ﾃｽ" / L"ﾐｽ.kaltestdoc";
    WriteFile(doc, "x");
    const std::string line = ShiftJis(Utf8(doc));
    ASSERT_EQ(line.find("\\\xC3\xBD\\\xD0\xBD."), line.size() - 17) << line;  // valid UTF-8 as well: "ý", "н"
    WriteFile(folder / L"link_path.txt", line + "\r\n//" + ShiftJis("ｺﾒﾝﾄ"));
    WriteLaunchSettings(folder.path());
    kal::ScriptedView view;
    kal::CKalvorethDlg dlg(platform, view);
    dlg.m_strDataDir = Utf8(folder.path());
    dlg.OnInitDialog();
    dlg.RunLinkList();
    for (const auto& m : view.messages) ADD_FAILURE() << "message: " << m.text;
    EXPECT_EQ(HelperCaptions(1), std::set<std::wstring>{doc.wstring()});
    EXPECT_EQ(RawRead(folder / L"link_path.txt"), line + "\r\n//" + ShiftJis("ｺﾒﾝﾄ"));  // its bytes kept
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}

// ---------------------------------------------------------------- instance lock

TEST(WindowsInstanceLock, OneHolderPerProgramPathWhateverTheCaseAndSlashes) {
    // The process id in the path keeps this lock apart from one held by another run of the tests.
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring path = L"C:\\Program Files\\カルヴォレス\\Kalvoreth-" + id + L".exe";
    // Free before, and free again after a holder has ended.
    EXPECT_EQ(RunHelper({L"lock", path}), 0);
    EXPECT_EQ(RunHelper({L"lock", path}), 0);

    WindowsPlatform platform;
    ASSERT_TRUE(platform.AcquireInstanceLock(Narrow(path)));
    for (const std::wstring& same : {path, L"c:/program files/カルヴォレス/kalvoreth-" + id + L".EXE"})
        EXPECT_EQ(RunHelper({L"lock", same}), 1) << Narrow(same);
    // Same folder but another program name: the lock covers the whole path, so this one is free
    // while the first is held.
    EXPECT_EQ(RunHelper({L"lock", L"C:\\Program Files\\カルヴォレス\\Other-" + id + L".exe"}), 0);
    // A path longer than a kernel object name.
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'x') + id + L".exe";
    ASSERT_TRUE(platform.AcquireInstanceLock(Narrow(longPath)));
    EXPECT_EQ(RunHelper({L"lock", longPath}), 1);
}

// ---------------------------------------------------------------- clock (TZ=Europe/Berlin)

TEST(WindowsClock, LocalTimeFollowsTheZoneWithItsSummerTime) {
    WindowsPlatform platform;
    struct Case {
        kal::Time utc;
        kal::LocalTime local;
    };
    // Noon UTC on 15 January 2026 is 13:00 in Berlin, one hour ahead, and noon UTC on 1 July is
    // 14:00, two hours ahead. A fixed offset would fail one of them. Time 0 gives 01:00 on 1
    // January 1970. Each pair is checked in both directions.
    for (const Case& c : {Case{0, {1970, 1, 1, 1, 0, 0}}, Case{1768478400, {2026, 1, 15, 13, 0, 0}},
                          Case{1782907200, {2026, 7, 1, 14, 0, 0}}}) {
        const kal::LocalTime lt = platform.ToLocal(c.utc);
        EXPECT_EQ(std::vector<int>({lt.year, lt.month, lt.day, lt.hour, lt.minute, lt.second}),
                  std::vector<int>({c.local.year, c.local.month, c.local.day, c.local.hour, c.local.minute, c.local.second}))
            << c.utc;
        EXPECT_EQ(platform.FromLocal(c.local), c.utc);
    }
    // Fields beyond their ranges carry over, as the logic's day arithmetic expects.
    EXPECT_EQ(platform.FromLocal({2026, 6, 31, 14, 0, 0}), 1782907200);
    // Hour 38 of 30 June is 24 + 14, so 14:00 on 1 July, the same moment as 31 June 14:00 in the
    // line above. Month 13 becomes January of the next year.
    EXPECT_EQ(platform.FromLocal({2026, 6, 30, 38, 0, 0}), 1782907200);
    EXPECT_EQ(platform.FromLocal({2026, 13, 1, 0, 0, 0}), platform.FromLocal({2027, 1, 1, 0, 0, 0}));

    // The two clocks are read one after the other and may fall on different seconds, hence the
    // margin of 2.
    EXPECT_LE(std::abs(platform.Now() - static_cast<kal::Time>(std::time(nullptr))), 2);
    const std::uint64_t up = platform.UptimeMs();
    EXPECT_GT(up, 0u);
    // Equal is allowed: both readings can fall within the same millisecond.
    EXPECT_GE(platform.UptimeMs(), up);
}

// ---------------------------------------------------------------- power

TEST(WindowsPower, RequestsGoToTheRecordFileNotToTheSystem) {
    TempFolder folder;
    const std::string record = Utf8(folder / L"電源.txt");
    // With a record path given, the power calls write to that file and Hibernate reports success.
    // The platform must be made this way here, as the calls below are the real requests.
    WindowsPlatform platform(record);
    platform.EnableShutdownPrivilege();
    platform.RequestShutdown();
    EXPECT_TRUE(platform.Hibernate());
    // One line for each call, in the order of the calls, so the later ones add to the file and do
    // not replace it.
    EXPECT_EQ(ReadFile(folder / L"電源.txt"), "privilege\nshutdown\nhibernate\n");
}

TEST(WindowsPower, BroadcastsReachTheHandlerOneResumePerSuspend) {
    WindowsPlatform platform;
    std::vector<int> events;
    platform.SetPowerEventHandler([&events](int e) { events.push_back(e); });
    // Windows sends the automatic resume always and the user's resume after it.
    for (std::uintptr_t w : {PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND, PBT_APMPOWERSTATUSCHANGE,
                             PBT_APMSUSPEND, PBT_APMRESUMESUSPEND, PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMEAUTOMATIC})
        platform.OnPowerBroadcast(w);
    // Eight broadcasts give four events. After a suspend the first resume of either kind is passed
    // on, and further ones are dropped until the next suspend: the first round resumes by the
    // automatic one, the second by the user's. The power status change gives no event.
    EXPECT_EQ(events, (std::vector<int>{kal::PBT_SUSPEND, kal::PBT_RESUME_SUSPEND, kal::PBT_SUSPEND, kal::PBT_RESUME_SUSPEND}));
}

// ---------------------------------------------------------------- the core's file access

TEST(WindowsFileBytes, ReplacingWritesTheWholeFileAndLeavesNothingBeside) {
    TempFolder folder;
    const std::string list = Utf8(folder / L"一覧.txt");
    ASSERT_TRUE(kal::ReplaceFileBytes(list, "first"));
    EXPECT_EQ(ReadFile(folder / L"一覧.txt"), "first");
    // The 7 extra bytes make the size no multiple of a usual block size, so a lost last part would
    // show. The fill takes on all 256 byte values, zeros and line ends among them, which a
    // text-mode write would change.
    std::string big(3 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    // Replacing keeps the file's hidden mark.
    SetFileAttributesW((folder / L"一覧.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(kal::ReplaceFileBytes(list, big));
    EXPECT_EQ(ReadFile(folder / L"一覧.txt"), big);
    EXPECT_TRUE(GetFileAttributesW((folder / L"一覧.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // The list holds just the one name, so no temporary file of the replacing is left in the
    // folder.
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"一覧.txt"});
    // A name in Shift-JIS is not a UTF-8 path: refused, nothing made.
    EXPECT_FALSE(kal::ReplaceFileBytes(ShiftJis(Utf8(folder / L"別.txt")), "x"));
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"一覧.txt"});
}

TEST(WindowsFileBytes, AReadOnlyFileIsNotReplaced) {
    TempFolder folder;
    WriteFile(folder / L"固定.txt", "kept");
    SetFileAttributesW((folder / L"固定.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(kal::ReplaceFileBytes(Utf8(folder / L"固定.txt"), "new"));
    EXPECT_EQ(ReadFile(folder / L"固定.txt"), "kept");
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"固定.txt"});
}

TEST(WindowsFileBytes, OnlyRegularFilesAreReadOrWritten) {
    TempFolder folder;
    std::filesystem::create_directory(folder / L"中");
    std::string out;
    int length = 0;
    unsigned char head[8];
    // A folder, a device and a missing name: one path for each way a path can fail to be a regular
    // file. NUL matters because Windows opens it like a file.
    for (const std::string& path : {Utf8(folder / L"中"), std::string("NUL"), Utf8(folder / L"無い.txt")}) {
        EXPECT_FALSE(kal::ReadFileBytes(path, out)) << path;
        EXPECT_FALSE(kal::ReadFileHead(path, head, 8, length)) << path;
        EXPECT_FALSE(kal::PatchFileBytes(path, {{0, "x"}})) << path;
    }
    EXPECT_FALSE(kal::ReplaceFileBytes(Utf8(folder / L"中"), "x"));
    EXPECT_FALSE(std::filesystem::exists(folder / L"無い.txt"));  // a patch never creates the file
}

TEST(WindowsFileBytes, FailuresTellWhy) {
    TempFolder folder;
    std::filesystem::create_directory(folder / L"中");
    WriteFile(folder / L"固定.txt", "kept");
    SetFileAttributesW((folder / L"固定.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    std::string out;
    struct Case {
        std::wstring name;
        kal::FileFault read, replace, append;
    };
    for (const Case& c : {Case{L"無い.txt", kal::FileFault::Missing, kal::FileFault::None, kal::FileFault::Missing},
                          Case{L"無い\\x.txt", kal::FileFault::Missing, kal::FileFault::Missing, kal::FileFault::Missing},
                          Case{L"中", kal::FileFault::NotRegular, kal::FileFault::NotRegular, kal::FileFault::NotRegular},
                          Case{L"固定.txt", kal::FileFault::None, kal::FileFault::Denied, kal::FileFault::Denied}}) {
        const std::string path = Utf8(folder / c.name);
        SCOPED_TRACE(path);
        // The return value and the fault must agree. LastFileFault is asked straight after each
        // call, since the next call changes it. A success resets it to None: reading the read-only
        // file expects that although the case before ended in NotRegular.
        EXPECT_EQ(kal::ReadFileBytes(path, out), c.read == kal::FileFault::None);
        EXPECT_EQ(kal::LastFileFault(), c.read);
        EXPECT_EQ(kal::AppendFileBytes(path, "x"), c.append == kal::FileFault::None);
        EXPECT_EQ(kal::LastFileFault(), c.append);
        // Replacing would create this file, and the check after the loop, that appending did not
        // create it, would then fail. The None in this row's replace column is therefore not
        // tested.
        if (c.name == L"無い.txt") continue;  // replacing makes it: below
        EXPECT_EQ(kal::ReplaceFileBytes(path, "x"), c.replace == kal::FileFault::None);
        EXPECT_EQ(kal::LastFileFault(), c.replace);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / L"無い.txt"));  // appending never creates
    EXPECT_EQ(ReadFile(folder / L"固定.txt"), "kept");
}

TEST(WindowsFileBytes, AppendingAddsAtTheEnd) {
    TempFolder folder;
    WriteFile(folder / L"一覧.txt", "a.txt");
    // The line break is part of the bytes passed in: appending adds nothing of its own between old
    // and new contents.
    ASSERT_TRUE(kal::AppendFileBytes(Utf8(folder / L"一覧.txt"), "\r\nb.txt"));
    EXPECT_EQ(ReadFile(folder / L"一覧.txt"), "a.txt\r\nb.txt");
}

std::wstring OwnPid() {
    wchar_t pid[16];
    swprintf(pid, 16, L"%08lx", static_cast<unsigned long>(GetCurrentProcessId()));
    return pid;
}

// The bytes of a file as they are, read without the program's file access.
std::string RawRead(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WindowsFileBytes, TemporariesOfKilledReplacesAreRemovedByTheNextOne) {
    TempFolder folder;
    WriteFile(folder / L"一覧.txt", "old");
    // Only the exact names a replace makes, of a process that is gone, are removed.
    const std::wstring mine = L".一覧.txt.saving-" + OwnPid() + L"-0000000001";  // a process that lives
    const std::vector<std::wstring> removed = {L".一覧.txt.saving-fffffff0-000000dead",
                                               L".一覧.txt.saving-fffffff0-000000dead.old"};
    std::vector<std::wstring> kept = {mine,
                                      L".一覧.txt.saving-backup-1",
                                      L".一覧.txt.saving-bac-1",
                                      L".一覧.txt.saving-fffffff0-dead",
                                      L".一覧.txt.saving-FFFFFFF1-000000DEAD",
                                      L".一覧.txt.saving-fffffff0-000000dead.bak",
                                      L".一覧.txt.saving-fffffff0-000000deadbeef",
                                      L".一覧.txt.saving-0fffffff0-000000dead",
                                      L".別.txt.saving-fffffff0-000000dead"};
    for (const auto& name : removed) WriteFile(folder / name, "half");
    for (const auto& name : kept) WriteFile(folder / name, "not a leftover");
    ASSERT_TRUE(kal::ReplaceFileBytes(Utf8(folder / L"一覧.txt"), "new"));
    kept.push_back(L"一覧.txt");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folder.Names(), kept);
    EXPECT_EQ(ReadFile(folder / L"一覧.txt"), "new");
}

TEST(WindowsFileBytes, AReplaceCutShortWithTheListMovedAsideIsPutBack) {
    // What a replace leaves when the old list was moved aside and the new one
    // could not take its place: no list under its name, the old one beside it.
    TempFolder folder;
    WriteFile(folder / L".一覧.txt.saving-fffffff0-000000dead.old", "old list");
    WriteFile(folder / L".一覧.txt.saving-fffffff0-000000dead", "new list");
    EXPECT_EQ(ReadFile(folder / L"一覧.txt"), "old list");
    EXPECT_EQ(folder.Names().size(), 2u);
    ASSERT_TRUE(kal::ReplaceFileBytes(Utf8(folder / L"一覧.txt"), "newer"));
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"一覧.txt"});
    EXPECT_EQ(ReadFile(folder / L"一覧.txt"), "newer");
}

TEST(WindowsFileBytes, AListWithSeveralNamesKeepsThemAll) {
    TempFolder folder;
    WriteFile(folder / L"一覧.txt", std::string(5000, 'o'));
    std::filesystem::create_directory(folder / L"他");
    ASSERT_TRUE(CreateHardLinkW((folder / L"他\\同じ.txt").c_str(), (folder / L"一覧.txt").c_str(), nullptr));
    for (const std::string& bytes : {std::string("shorter"), std::string(20000, 'l'), std::string()}) {
        SCOPED_TRACE(bytes.size());
        ASSERT_TRUE(kal::ReplaceFileBytes(Utf8(folder / L"一覧.txt"), bytes));
        EXPECT_EQ(RawRead(folder / L"一覧.txt"), bytes);
        EXPECT_EQ(RawRead(folder / L"他\\同じ.txt"), bytes);
    }
    ASSERT_TRUE(kal::ReplaceFileBytes(Utf8(folder / L"他\\同じ.txt"), "both"));
    EXPECT_EQ(RawRead(folder / L"一覧.txt"), "both");
    EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"一覧.txt", L"他"}));
}

TEST(WindowsFileBytes, ARewriteInPlaceCutShortIsUndoneByTheNextAccess) {
    TempFolder folder, appData;
    wchar_t saved[MAX_PATH] = {};
    const DWORD had = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
    SetEnvironmentVariableW(L"LOCALAPPDATA", appData.path().c_str());
    const std::filesystem::path list = folder / L"一覧.txt";
    WriteFile(list, "x");
    ASSERT_TRUE(CreateHardLinkW((folder / L"双子.txt").c_str(), list.c_str(), nullptr));  // rewritten in place
    const std::string old = "a.txt\r\nb.txt\r\nc.txt", fresh = "new.txt\r\n";
    const std::string mixed = fresh + old.substr(fresh.size());  // new lines followed by stale old ones
    std::filesystem::create_directories(appData / L"Kalvoreth");
    const std::filesystem::path journalPath = [&] {
        HANDLE h = CreateFileW(list.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        char key[40];
        snprintf(key, sizeof key, "%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                 static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
        return appData / L"Kalvoreth" / Wide(kal::journal::FileName(key));
    }();
    const std::string key = Narrow(journalPath.stem().wstring()).substr(8);
    auto cutShort = [&] {
        WriteFile(list, mixed);
        std::filesystem::create_directories(journalPath.parent_path());
        WriteFile(journalPath, kal::journal::Encode({Utf8(list), key, old, fresh}));
    };
    std::string s;
    cutShort();
    EXPECT_TRUE(kal::ReadFileBytes(Utf8(folder / L"双子.txt"), s));
    EXPECT_EQ(s, old);
    EXPECT_EQ(RawRead(list), old);
    EXPECT_FALSE(std::filesystem::exists(journalPath));
    cutShort();
    EXPECT_TRUE(kal::ReplaceFileBytes(Utf8(list), "d.txt"));
    EXPECT_EQ(RawRead(list), "d.txt");
    EXPECT_FALSE(std::filesystem::exists(journalPath));
    // A journal held open by a rewrite at work is left to it.
    cutShort();
    {
        HANDLE held = CreateFileW(journalPath.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(kal::ReadFileBytes(Utf8(list), s));
        EXPECT_EQ(s, mixed);
        EXPECT_FALSE(kal::ReplaceFileBytes(Utf8(list), "e.txt"));
        CloseHandle(held);
    }
    EXPECT_TRUE(kal::ReadFileBytes(Utf8(list), s));
    EXPECT_EQ(s, old);
    EXPECT_FALSE(std::filesystem::exists(appData / L"Kalvoreth"));  // it went with its last journal
    // A normal rewrite of the hard-linked list leaves no journal behind, nor
    // the folder, so that reads need not ask which file they read.
    EXPECT_TRUE(kal::ReplaceFileBytes(Utf8(list), "f.txt"));
    EXPECT_EQ(RawRead(list), "f.txt");
    EXPECT_FALSE(std::filesystem::exists(appData / L"Kalvoreth"));
    SetEnvironmentVariableW(L"LOCALAPPDATA", had ? saved : nullptr);
}

TEST(WindowsFileBytes, HeadReadsAndPatchesAtOffsets) {
    TempFolder folder;
    WriteFile(folder / L"設定.txt", "0123456789");
    unsigned char head[4] = {};
    int length = 0;
    ASSERT_TRUE(kal::ReadFileHead(Utf8(folder / L"設定.txt"), head, 4, length));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 4), "0123");
    unsigned char all[32] = {};
    // The buffer is larger than the file: the call still succeeds and length tells how many bytes
    // are valid, 10 of 32. With the buffer of 4 above, reading stopped at 4.
    ASSERT_TRUE(kal::ReadFileHead(Utf8(folder / L"設定.txt"), all, 32, length));
    EXPECT_EQ(length, 10);
    // Patches overwrite in place and leave the length alone: ab at offset 2 replaces 23 and YZ at
    // offset 8 replaces 89, so the file still has 10 bytes.
    ASSERT_TRUE(kal::PatchFileBytes(Utf8(folder / L"設定.txt"), {{2, "ab"}, {8, "YZ"}}));
    EXPECT_EQ(ReadFile(folder / L"設定.txt"), "01ab4567YZ");
}

}  // namespace
