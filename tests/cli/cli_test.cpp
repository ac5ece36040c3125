// kalvoreth-list as a user runs it: its output, its messages and exit status
// on small list files.
#include "KalvorethVersion.h"
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
// POSIX leaves the declaration of environ to the program. Run() hands it to posix_spawn so that
// the child gets the environment of the test itself.
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. The status stays -1 if the program could not be started
// and, on POSIX, if a signal ended it, so a crash there cannot pass for an expected 0, 1 or 2.
// Both texts are the raw bytes, so line ends are compared as written.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// GoogleTest builds a new fixture object for each test, so each test starts with an empty folder
// of its own. Run() makes that folder the child's working directory, so a relative name in the
// arguments and the same name given to Write() or Path() mean the same file.
class CliTest : public ::testing::Test {
protected:
    CliTest() {
        std::random_device random;
        // create_directory returns false when the name is already taken, which leaves dir_ empty
        // and draws another number. Other failures throw at once. After 100 taken names the
        // constructor gives up, so no test runs with an empty dir_.
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const fs::path dir = fs::temp_directory_path() / ("kalvoreth-cli-" + std::to_string(random()));
            if (fs::create_directory(dir)) dir_ = dir;
        }
        if (dir_.empty()) throw std::runtime_error("cannot make a temporary folder");
    }
    ~CliTest() override {
        // The error_code overload reports a failure instead of throwing it. An exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Paths are UTF-8 (a plain string is read in the ANSI code page on Windows).
    static fs::path U8(const std::string& path) { return std::u8string(path.begin(), path.end()); }
    // Gives the absolute or relative path under dir_ as UTF-8 in a plain string. A u8string does
    // not convert to std::string, so the bytes are copied one by one; U8() is the way back.
    std::string Path(const std::string& name) const {
        const std::u8string text = (dir_ / U8(name)).u8string();
        return {text.begin(), text.end()};
    }
    void Write(const std::string& name, const std::string& bytes) const {
        // Makes the folders on the way, so a name such as sub/list.txt works without preparation;
        // folders that exist already are left alone.
        fs::create_directories(U8(Path(name)).parent_path());
        // Binary mode keeps CR, LF and CR LF as given, also on Windows. The stream is a temporary,
        // so the file is closed at the end of this statement and complete before a following Run()
        // opens it.
        std::ofstream(U8(Path(name)), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, not as an error. The stream buffer
    // iterators take each byte as it is, white space included.
    static std::string Read(const std::string& path) {
        std::ifstream f(U8(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // settings.txt with the three wait settings at their offsets, the rest zero.
    void WriteSettings(const std::string& name, std::int32_t startup, std::int32_t resume, std::int32_t normal) const {
        std::string bytes(92, '\0');
        auto put = [&bytes](int offset, std::int32_t v) {
            // Stores the value with its lowest byte first, whatever the byte order of the machine:
            // 300 is 0x12C and becomes 2C 01 00 00. The cast to unsigned comes before the shift,
            // so a negative value is stored as its two's complement bytes.
            for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
        };
        put(68, startup);
        put(72, resume);
        put(76, normal);
        Write(name, bytes);
    }

    // Runs the program in the temporary folder; its output goes to files there.
#ifdef _WIN32
    // The same through CreateProcessW: arguments quoted as the C runtime
    // splits them (UTF-8 in the test, UTF-16 on the command line).
    static std::wstring Wide(const std::string& s) {
        // One UTF-16 unit for each UTF-8 byte is always room enough: sequences of one to three
        // bytes give one unit and those of four bytes give two. The string is then cut to the
        // units really written, so 日 takes three at first and keeps one.
        std::wstring w(s.size(), L'\0');
        const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()));
        w.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        return w;
    }
    // Puts one argument in quotes so that the child's C runtime reads back exactly the same text.
    // Backslashes are held back and counted, because their meaning depends on what follows them.
    // An empty argument becomes a pair of quotes and so still counts as one.
    static std::wstring Quoted(const std::wstring& arg) {
        std::wstring q = L"\"";
        std::size_t backslashes = 0;
        for (wchar_t c : arg) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // Before a quote, n backslashes become 2n + 1: each is doubled and one more escapes
            // the quote, so one backslash and a quote come out as three backslashes and a quote.
            // Before other characters they stay as they are.
            q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            q += c;
        }
        // The closing quote follows these, so they are doubled; otherwise an argument ending in a
        // backslash would escape that quote and run on into the next argument.
        q.append(backslashes * 2, L'\\');
        return q + L"\"";
    }
    Outcome Run(std::vector<std::string> args) const {
        // The first word of the command line is the program's own name, which the child skips when
        // it reads its arguments.
        args.insert(args.begin(), KALVORETH_LIST_BIN);
        std::wstring line;
        for (const auto& a : args) line += (line.empty() ? L"" : L" ") + Quoted(Wide(a));
        // Files instead of pipes: nobody has to read while the program runs, so a long output
        // cannot fill a pipe and stop the child.
        const fs::path out = dir_ / ".out", err = dir_ / ".err";
        SECURITY_ATTRIBUTES inherit{};
        inherit.nLength = sizeof inherit;
        // A child gets only handles marked as inheritable, and only if CreateProcessW is told to
        // pass them on, as its TRUE argument does below. Both are needed for the output to reach
        // the files.
        inherit.bInheritHandle = TRUE;
        auto create = [&inherit](const fs::path& p) {
            return CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        HANDLE hOut = create(out), hErr = create(err);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = hOut;
        si.hStdError = hErr;
        PROCESS_INFORMATION pi{};
        Outcome o;
        // CreateProcessW may write into the command line it is given, so it gets the string's own
        // buffer and not a constant.
        const BOOL started = CreateProcessW(Wide(KALVORETH_LIST_BIN).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, dir_.c_str(), &si, &pi);
        // The child holds its own copies of these handles. The ones here are closed whether or not
        // it started, since an open handle without delete sharing would keep the files from being
        // removed below.
        CloseHandle(hOut);
        CloseHandle(hErr);
        EXPECT_TRUE(started);
        if (started) {
            DWORD code = 0;
            if (WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &code))
                o.status = static_cast<int>(code);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        o.out = Read(out.string());
        o.err = Read(err.string());
        // Both files go before the return, so a test that looks into the folder finds just what it
        // wrote and what the program made.
        fs::remove(out);
        fs::remove(err);
        return o;
    }
#else
    Outcome Run(std::vector<std::string> args) const {
        args.insert(args.begin(), KALVORETH_LIST_BIN);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change from here until the
        // program has been started. That is why the program's path is inserted first.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = Path(".out"), err = Path(".err");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child changes to the test's folder before it runs, and the test process stays where
        // it is. This is what makes link_path.txt and relative --file paths land in dir_.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Outcome o;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself. On a failure the test is marked as failed
        // here and goes on with status -1, without waiting for a child that does not exist.
        EXPECT_EQ(rc, 0);
        int wstatus = 0;
        // WEXITSTATUS has a meaning only after a normal exit, so a program ended by a signal keeps
        // the -1.
        if (rc == 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
        o.out = Read(out);
        o.err = Read(err);
        fs::remove(out);
        fs::remove(err);
        return o;
    }
#endif
    // Writes the default list and plans it. The time is always passed, so the timed part of the
    // output does not depend on when the tests run.
    Outcome PlanJson(const std::string& list, const std::string& at = "10:00:00") const {
        Write("link_path.txt", list);
        return Run({"plan", "--json", "--at", at});
    }

    // Empty until the constructor has made the folder, which is also how its loop knows when to
    // stop.
    fs::path dir_;
};

TEST_F(CliTest, ExampleListGivesTheRunTheRewriteAndTheTimedList) {
    const std::string list = "a.txt\r\n-b.txt\r\n*k.txt\r\n//d.txt\r\ne.txt 12:00:00";
    const Outcome o = PlanJson(list);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, R"({
  "at": "10:00:00",
  "launches": [
    {"line": 1, "text": "a.txt", "maximized": false, "wait": 0, "quit": false, "launch": true},
    {"line": 3, "text": "k.txt", "maximized": false, "wait": 0, "quit": false, "launch": true}
  ],
  "wheel": 0,
  "final_wait": 0,
  "rewritten": "a.txt\r\nb.txt\r\nk.txt\r\n//d.txt\r\ne.txt 12:00:00",
  "over_limit": false,
  "timed": [
    {"seconds": 43200, "line": "e.txt 12:00:00", "space": true, "maximized": false, "commented": false}
  ],
  "close_target": ""
}
)");
    // It only looks: the list is as it was and nothing else appeared.
    EXPECT_EQ(Read(Path("link_path.txt")), list);
    // The one entry is link_path.txt. Run() has already removed its two output files, so a second
    // entry could only come from the program.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// In the wheel case W002d and W003d add up to -2 - 3 = -5, WMAX makes the later m.txt maximized,
// and C005 gives the final wait of 5.
TEST_F(CliTest, JsonReportsWhatTheListSays) {
    // The timed case plans from 10:00:00, so 11:00:00 comes first, 09:00:00 follows on the next
    // day, and 10:00:00 itself comes last because a time equal to --at counts as a full day away.
    // In the escape case the valid sequence e3 83 86 passes through, while ed a0 80, an encoded
    // surrogate and so not valid UTF-8, is escaped byte by byte.
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> expected;  // fragments of the output, in order
    } cases[] = {
        {"quit ends the run and the file is not rewritten",
         "a.txt 005 QUIT\r\n-b.txt",
         {R"({"line": 1, "text": "a.txt", "maximized": false, "wait": 5, "quit": true, "launch": true})",
          R"("rewritten": null,)"}},
        {"a wheel line with a wait is a step without a launch; notches add up",
         "W002d 003\r\nWMAX\r\nW003d\r\nC005\r\nm.txt",
         {R"({"line": 1, "text": "", "maximized": false, "wait": 3, "quit": false, "launch": false})",
          R"({"line": 5, "text": "m.txt", "maximized": true, "wait": 0, "quit": false, "launch": true})",
          R"("wheel": -5,)", R"("final_wait": 5,)"}},
        {"timed list ordered from --at, with separator, block and close target",
         "x 09:00:00\r\nWMAX\r\ny_11:00:00\r\nWDEF\r\nz 10:00:00\r\nCLOSE web.bin",
         {R"({"seconds": 39600, "line": "y_11:00:00", "space": false, "maximized": true, "commented": false})",
          R"({"seconds": 32400, "line": "x 09:00:00", "space": true, "maximized": false, "commented": false})",
          R"({"seconds": 36000, "line": "z 10:00:00", "space": true, "maximized": false, "commented": false})",
          R"("close_target": "web.bin")"}},
        {"strings escape quotes, backslashes, controls and bytes that are not UTF-8",
         "C:\\dir\\\"q\"\t\x1b\x7f.txt\r\n\x83\x65\xe3\x83\x86\xed\xa0\x80.txt",
         {R"("text": "C:\\dir\\\"q\"\t\u001b)" "\x7f" R"(.txt")",
          R"("text": "\u0083e)" "\xe3\x83\x86" R"(\u00ed\u00a0\u0080.txt")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = PlanJson(c.list);
        EXPECT_EQ(o.status, 0);
        std::size_t at = 0;
        for (const std::string& fragment : c.expected) {
            const std::size_t found = o.out.find(fragment, at);
            EXPECT_NE(found, std::string::npos) << fragment << "\nin\n" << o.out;
            // The next search starts behind this match, which is what enforces the order. After a
            // miss the position stays, so the remaining fragments are still looked for and
            // reported.
            if (found != std::string::npos) at = found + fragment.size();
        }
    }
}

TEST_F(CliTest, WaitSettingsComeFromTheListFolder) {
    WriteSettings("settings.txt", 0, 0, 99);  // beside the default list: not the one asked for
    WriteSettings("sub/settings.txt", 0, 0, 7);
    Write("sub/list.txt", "a.txt");
    EXPECT_NE(Run({"--file", "sub/list.txt", "plan", "--json"}).out.find(R"("final_wait": 7,)"), std::string::npos);
    // A C line in the list wins over the setting.
    Write("sub/list.txt", "C004\r\na.txt");
    EXPECT_NE(Run({"--file=sub/list.txt", "plan", "--json"}).out.find(R"("final_wait": 4,)"), std::string::npos);
    // Folder and file names in Japanese, as given on the command line.
    WriteSettings("日本語 フォルダ/settings.txt", 0, 0, 5);
    Write("日本語 フォルダ/一覧.txt", "a.txt");
    EXPECT_NE(Run({"--file", "日本語 フォルダ/一覧.txt", "plan", "--json"}).out.find(R"("final_wait": 5,)"), std::string::npos);
    // Planning only reads; this edit shows that the same path also works for writing the list
    // back.
    EXPECT_EQ(Run({"--file", "日本語 フォルダ/一覧.txt", "comment", "--add", "1", "1"}).status, 0);
    EXPECT_EQ(Read(Path("日本語 フォルダ/一覧.txt")), "//a.txt");
    // --file after the command, where users often type it, in either form.
    Write("sub/list.txt", "C003\r\na.txt");
    EXPECT_NE(Run({"plan", "--file", "sub/list.txt", "--json"}).out.find(R"("final_wait": 3,)"), std::string::npos);
    EXPECT_NE(Run({"plan", "--json", "--file=sub/list.txt"}).out.find(R"("final_wait": 3,)"), std::string::npos);
    // Here --file stands between --add and its line number. A single number means that line alone,
    // so C003 stays as it is.
    EXPECT_EQ(Run({"comment", "--add", "--file", "sub/list.txt", "2"}).status, 0);
    EXPECT_EQ(Read(Path("sub/list.txt")), "C003\r\n//a.txt");
}

TEST_F(CliTest, ExitStatusAndMessages) {
    const std::string tooLong = [] {
        std::string s;
        for (int i = 0; i < 15000; ++i) s += "a.txt\r\n";  // the final CR LF makes line 15,001
        return s;
    }();
    Write("big.txt", tooLong);
    Write("link_path.txt", "a.txt");
    const std::string usage = "usage: kalvoreth-list [--file PATH] plan";
    // The two texts are checked differently: err must begin stderr, out may stand anywhere in
    // stdout. An empty err demands an empty stderr, but an empty out checks nothing. The list over
    // the limit still prints its JSON although the status is 1.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // start of stderr
        std::string out;  // a fragment of stdout
    } cases[] = {
        {{"plan"}, 0, "", "a.txt"},
        {{"--file", "missing.txt", "plan", "--json"}, 1, "link_path.txtが開けません\n", ""},
        {{"--file", "big.txt", "plan", "--json"}, 1, "パスの書き込み上限を超えました\n", R"("over_limit": true)"},
        {{}, 2, "kalvoreth-list: no command given\n" + usage, ""},
        {{"launch"}, 2, "kalvoreth-list: unknown command 'launch'\n" + usage, ""},
        {{"plan", "--jsn"}, 2, "kalvoreth-list: plan: unknown argument '--jsn'\n" + usage, ""},
        {{"plan", "--at", "24:00:00"}, 2, "kalvoreth-list: --at wants", ""},
        {{"plan", "--at"}, 2, "kalvoreth-list: --at needs", ""},
        {{"--file"}, 2, "kalvoreth-list: --file needs a path\n" + usage, ""},
        {{"plan", "--file"}, 2, "kalvoreth-list: --file needs a path\n" + usage, ""},
        {{"plan", "--json", "--file="}, 2, "kalvoreth-list: --file needs a path\n" + usage, ""},
        {{"plan", "--file", "missing.txt"}, 1, "link_path.txtが開けません\n", ""},
        {{"--help"}, 0, "", usage},
        {{"plan", "--help"}, 0, "", "\\u00XX"},
        {{"--version"}, 0, "", "kalvoreth-list " KALVORETH_VERSION "\n"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, c.status);
        // Cutting to the expected length compares the beginnings only, so the usage text after a
        // message need not be repeated in full.
        EXPECT_EQ(o.err.substr(0, c.err.size()), c.err);
        if (c.err.empty()) {
            EXPECT_EQ(o.err, "");
        }
        EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
    }
}

TEST_F(CliTest, TablesShowControlBytesEscaped) {
    // The second literal is split because a hex escape takes in every hex digit that follows:
    // unsplit, the 1 of 1m would become part of it. Byte 1b starts a terminal control sequence,
    // here the one that clears the screen, and 9b is its one-byte form for ESC and [.
    Write("link_path.txt", "*ev\x1b[2Jil.txt\r\nCLOSE \x9b" "1m");
    const Outcome o = Run({"plan", "--at", "00:00:00"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("ev\\x1b[2Jil.txt"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Program to close: \\x9b1m"), std::string::npos) << o.out;
    // Beyond the two escaped spots, no raw ESC may appear anywhere in the table.
    EXPECT_EQ(o.out.find('\x1b'), std::string::npos);
}

}  // namespace

namespace {

TEST_F(CliTest, EditorsRewriteTheListAsTheToolsDo) {
    Write("link_path.txt", "a1\r\na2\r\na3\r\na4");
    Outcome o = Run({"comment", "--add", "2", "3"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Read(Path("link_path.txt")), "a1\r\n//a2\r\n//a3\r\na4");
    o = Run({"comment", "--remove", "--inner", "1"});
    EXPECT_EQ(Read(Path("link_path.txt")), "a1\r\na2\r\na3\r\na4");

    Write("link_path.txt", "x 08:30:00\ny_09:00:00\nz 09:00:01");
    // Adds 600 seconds to the times from 08:00:00 to 09:00:00, both ends included: 08:30:00
    // becomes 08:40:00 and 09:00:00 becomes 09:10:00, while 09:00:01 lies one second outside and
    // stays. The LF line ends come back as CR LF.
    o = Run({"slide", "08:00:00", "9:0:0", "600"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Read(Path("link_path.txt")), "x 08:40:00\r\ny_09:10:00\r\nz 09:00:01");

    // Refused values change nothing: status 2 and the tools' message.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"comment", "--add", "5", "3"}, {"comment", "--add", "0"}, {"slide", "08:00", "9:00:00", "1"},
             {"slide", "8:0:0", "9:0:0", "-0"}, {"slide", "24:0:0", "9:0:0", "1"}}) {
        o = Run(bad);
        EXPECT_EQ(o.status, 2) << bad[1];
        EXPECT_EQ(o.err, "適切な値を入力してください\n");
        EXPECT_EQ(Read(Path("link_path.txt")), "x 08:40:00\r\ny_09:10:00\r\nz 09:00:01");
    }
    o = Run({"--file", "missing.txt", "slide", "8:0:0", "9:0:0", "1"});
    EXPECT_EQ(o.status, 1);
    // The first line is a fixed text that names link_path.txt whatever file was asked for; the
    // second names the path as given.
    EXPECT_EQ(o.err, "link_path.txtが開けません\nkalvoreth-list: missing.txt: no such file\n");
    EXPECT_FALSE(fs::exists(Path("missing.txt")));
}

// A timed line behind // stays in the timed list and keeps the slashes in its text; only the
// commented flag tells it apart.
TEST_F(CliTest, CommentedOutTimedLinesAreShownAsSuch) {
    Write("link_path.txt", "//x 12:00:00\r\ny 12:00:01");
    Outcome o = Run({"plan", "--json", "--at", "10:00:00"});
    EXPECT_NE(o.out.find(R"({"seconds": 43200, "line": "//x 12:00:00", "space": true, "maximized": false, "commented": true})"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find(R"("line": "y 12:00:01", "space": true, "maximized": false, "commented": false})"),
              std::string::npos);
    o = Run({"plan", "--at", "10:00:00"});
    EXPECT_NE(o.out.find("//x 12:00:00  (commented out: opens nothing)\n"), std::string::npos) << o.out;
    // The line end directly after the time shows that the note about opening nothing is not added
    // to an active line.
    EXPECT_NE(o.out.find("y 12:00:01\n"), std::string::npos) << o.out;
}

TEST_F(CliTest, ListsWithLoneCrLineEndsLoseNothing) {
    const std::string list = "-a.txt\rb.txt 12:00:00\rc.txt 13:00:00\r";
    Outcome o = PlanJson(list);
    // Each lone CR ends a line, the last one too, and the rewrite turns all three into CR LF.
    EXPECT_NE(o.out.find(R"("rewritten": "a.txt\r\nb.txt 12:00:00\r\nc.txt 13:00:00\r\n")"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(R"("line": "b.txt 12:00:00")"), std::string::npos);
    EXPECT_NE(o.out.find(R"("line": "c.txt 13:00:00")"), std::string::npos);
    o = Run({"plan", "--at", "10:00:00"});
    EXPECT_NE(o.out.find("* a.txt\n"), std::string::npos) << o.out;

    Write("link_path.txt", "a1\ra2\ra3");
    o = Run({"comment", "--add", "2", "3"});
    EXPECT_EQ(o.status, 0) << o.err;
    // The comment command keeps the lone CRs, unlike slide below, which writes CR LF.
    EXPECT_EQ(Read(Path("link_path.txt")), "a1\r//a2\r//a3");
    Write("link_path.txt", "x 08:30:00\ry 09:30:00");
    o = Run({"slide", "08:00:00", "9:0:0", "600"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Read(Path("link_path.txt")), "x 08:40:00\r\ny 09:30:00");
}

}  // namespace

namespace {

// A pipe, a folder or a read-only file in place of the list: refused at once,
// with the reason, and left as it was. (A pipe used to block the program.)
TEST_F(CliTest, OddListFilesAreRefusedWithoutWaiting) {
#ifndef _WIN32
    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does here. A program that did so would never end, and neither would the wait in Run().
    ASSERT_EQ(mkfifo(Path("pipe.txt").c_str(), 0644), 0);
#endif
    fs::create_directory(Path("folder.txt"));
    Write("readonly.txt", "a.txt");
    fs::permissions(Path("readonly.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    WriteSettings("settings.txt", 0, 0, 5);
    fs::create_directory(Path("sub"));
#ifdef _WIN32
    fs::create_directory(Path("sub/settings.txt"));  // Windows has no pipes among files: a folder instead
#else
    ASSERT_EQ(mkfifo(Path("sub/settings.txt").c_str(), 0644), 0);
#endif
    Write("sub/list.txt", "a.txt");

    const std::string notRegular = ": not a regular file (a folder, a pipe or a device)";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases = {
#ifndef _WIN32
        {{"--file", "pipe.txt", "plan"}, "link_path.txtが開けません\nkalvoreth-list: pipe.txt" + notRegular + "\n"},
        {{"--file", "pipe.txt", "comment", "--add", "1"},
         "link_path.txtが開けません\nkalvoreth-list: pipe.txt" + notRegular + "\n"},
#endif
        {{"--file", "folder.txt", "slide", "0:0:0", "1:0:0", "1"},
         "link_path.txtが開けません\nkalvoreth-list: folder.txt" + notRegular + "\n"},
        {{"--file", "readonly.txt", "comment", "--add", "1"},
         "link_path.txtが開けません\nkalvoreth-list: readonly.txt: not writable (the file is read-only, or you may "
         "not write it); the list was left as it was\n"},
    };
    // The trace uses the second and third argument, so each case needs at least three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, c.err);
    }
#ifndef _WIN32
    // Still a pipe: the refused edit has not put a regular file in its place.
    EXPECT_TRUE(fs::is_fifo(Path("pipe.txt")));
#endif
    EXPECT_EQ(Read(Path("readonly.txt")), "a.txt");
    // A pipe for settings.txt: the plan goes on with the default waits.
    const Outcome o = Run({"--file", "sub/list.txt", "plan", "--json"});
    EXPECT_EQ(o.status, 0);
    // The wait of 5 lies in the settings.txt of the working folder. A 0 shows that it is not taken
    // as a substitute when the one beside the list cannot be used.
    EXPECT_NE(o.out.find(R"("final_wait": 0,)"), std::string::npos) << o.out;
}

}  // namespace
