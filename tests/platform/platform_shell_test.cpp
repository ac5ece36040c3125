// "Open" through GIO with test default handlers in a private XDG setup.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "LinuxPlatform.h"
#include "TempDir.h"

namespace kal {
namespace {

// Checks that targets are opened, looked up and resolved as a desktop user would expect, by
// letting real programs start and report back. The suite setup builds one temporary tree with
// handlers, documents, programs and desktop entries, then points the environment and the current
// folder at it. Each opener writes one line into a shared FIFO, and OpenAndWatch returns that line
// for comparison. The tree, the environment and the working folder belong to the whole process, so
// the setup must finish before a case uses the platform object, which is new for each case.
class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new test::TempDir;
        const test::TempDir& t = *root_;
        // Every opener writes one line with its arguments into the FIFO.
        const std::string handler =
            t.Write("bin/handler.sh", "#!/bin/sh\nprintf '%s\\n' \"$*\" > " + (t / "fifo") + "\n");
        chmod(handler.c_str(), 0755);
        // A FIFO lets the test sleep until an opener has really run. A shell redirecting into it
        // blocks until somebody has it open for reading.
        mkfifo((t / "fifo").c_str(), 0600);
        t.Write("data/applications/kal-files.desktop",
                "[Desktop Entry]\nType=Application\nName=Files\nExec=" + handler +
                    " %f\nMimeType=text/plain;inode/directory;\n");
        // %u hands over the URL itself, so the kaltest cases expect their text back unchanged,
        // query and letter case included.
        t.Write("data/applications/kal-urls.desktop",
                "[Desktop Entry]\nType=Application\nName=Urls\nExec=" + handler +
                    " %u\nMimeType=x-scheme-handler/kaltest;\n");
        t.Write("config/mimeapps.list",
                "[Default Applications]\ntext/plain=kal-files.desktop\n"
                "inode/directory=kal-files.desktop\nx-scheme-handler/kaltest=kal-urls.desktop\n");
        // GLib works out its user folders once per process and keeps them, so both variables must
        // be set before the first lookup of a handler.
        setenv("XDG_DATA_HOME", (t / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (t / "config").c_str(), 1);

        t.Write("work/doc.txt", "hello\n");
        t.Write("work/資料.txt", "shift-jis name\n");
        std::filesystem::create_directories(t / "work/folder");
        // Programs print their argument count under a word of their own, so the received line
        // tells both which program ran and that it got no stray argument.
        const std::string prog = t.Write(
            "work/prog.sh", "#!/bin/sh\nprintf 'program %s\\n' \"$#\" > " + (t / "fifo") + "\n");
        chmod(prog.c_str(), 0755);
        const std::string inPath = t.Write(
            "bin/kal-pathprog", "#!/bin/sh\nprintf 'in path %s\\n' \"$#\" > " + (t / "fifo") + "\n");
        chmod(inPath.c_str(), 0755);
        // The private folder goes in front and the old PATH stays behind it, since sh must still
        // be found.
        setenv("PATH", ((t / "bin") + ":" + getenv("PATH")).c_str(), 1);
        // A text file marked executable (as on some shared drives) is a document.
        chmod(t.Write("work/marked.txt", "echo not a program\n").c_str(), 0755);
        t.Write("work/app.desktop",
                "[Desktop Entry]\nType=Application\nName=App\nExec=" + handler + " from-entry\n");
        t.Write("work/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=kaltest:x\n");
        t.Write("work/noexec.desktop", "[Desktop Entry]\nType=Application\nName=N\n");
        // Exec names a bare sh with arguments: the resolver has to search PATH and leave out "-c
        // true".
        t.Write("work/shell.desktop", "[Desktop Entry]\nType=Application\nName=S\nExec=sh -c true\n");
        // A program in a folder with a space, named by a quoted Exec= path.
        const std::string spaced = t.Write(
            "work/My Apps/kal prog", "#!/bin/sh\nprintf 'spaced %s\\n' \"$#\" > " + (t / "fifo") + "\n");
        chmod(spaced.c_str(), 0755);
        t.Write("work/quoted.desktop",
                "[Desktop Entry]\nType=Application\nName=Q\nExec=\"" + spaced + "\" %U\n");
        // The entry the run command writes, for a folder whose name needs every escape.
        MakeRunEntry(t);
        // Relative targets such as doc.txt are resolved against this folder.
        ASSERT_EQ(chdir((t / "work").c_str()), 0);
    }
    // The same folder name is spelled out again in MakeRunEntry; the two must stay identical, or
    // the run entry cases compare against a folder that does not exist.
    static std::string OddFolder() { return *root_ / "work/it's \"odd\" $HOME `x` 100% a\\b"; }
    // Returns void because the ASSERT macros need it. A failure here leaves only this function;
    // the suite setup goes on after it.
    static void MakeRunEntry(const test::TempDir& t) {
        const std::string program = t.Write("work/it's \"odd\" $HOME `x` 100% a\\b/kalvoreth",
                                            "#!/bin/sh\nprintf 'run entry %s\\n' \"$#\" > " +
                                                (t / "fifo") + "\n");
        chmod(program.c_str(), 0755);
        const std::string home = "HOME=" + (t / "home");
        const std::string config = "XDG_CONFIG_HOME=" + (t / "home/.config");
        const std::string script = KAL_SOURCE_DIR "/scripts/make-desktop-entry.sh";
        const std::string folder = OddFolder();
        const char* argv[] = {"bash", script.c_str(), folder.c_str(), nullptr};
        // This is the script's entire environment, so the entry lands in the temporary home and
        // not on the desktop of whoever runs the tests. The PATH given here is also the one used
        // to find bash.
        const char* envp[] = {home.c_str(), config.c_str(), "PATH=/usr/bin:/bin", nullptr};
        gint status = -1;
        ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), const_cast<gchar**>(envp),
                                 G_SPAWN_SEARCH_PATH_FROM_ENVP, nullptr, nullptr, nullptr, nullptr,
                                 &status, nullptr));
        // A successful spawn only means that the script was started and waited for; its exit
        // status needs this check of its own.
        ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr));
        ASSERT_TRUE(std::filesystem::exists(t / "home/Desktop/kalvoreth.desktop"));
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }

    static std::string Path(const std::string& name) { return *root_ / name; }

    // Opens `target` and returns the line its opener wrote ("" when none came
    // within the guard time). The FIFO is opened for writing too, so that an
    // opener of an earlier case closing its end is not taken for the end.
    std::string OpenAndWatch(const std::string& target, bool* opened) {
        // Opened before the target is started, so that the opener finds a reader at once.
        // O_CLOEXEC keeps this descriptor out of the programs started next.
        const int fd = open(Path("fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        *opened = p.ShellOpen(target, SW_SHOWNORMAL);
        std::string line;
        // A refused open skips the wait, as no line will come.
        while (*opened && line.find('\n') == std::string::npos) {
            pollfd pfd{fd, POLLIN, 0};
            // The ten seconds apply to each wait, not to the whole loop. A timeout or an error
            // ends it with whatever has arrived.
            if (poll(&pfd, 1, 10000) <= 0) {
                break;
            }
            char buf[512];
            const ssize_t n = read(fd, buf, sizeof buf);
            // A read that brings nothing is no end of file here; the loop simply polls again.
            if (n > 0) {
                line.append(buf, static_cast<std::size_t>(n));
            }
        }
        close(fd);
        // Only the last line break goes: "program 0\n" becomes "program 0". Two lines read
        // together keep the break between them and fail the comparison.
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        return line;
    }

    static test::TempDir* root_;
    LinuxPlatform p;
};

test::TempDir* ShellTest::root_ = nullptr;

TEST_F(ShellTest, OpensWithTheDefaultHandlerOrStartsTheProgram) {
    struct Case {
        std::string target;
        std::string received;
    };
    // The answer shows which way a target went. prog.sh and marked.txt are both executable, yet
    // the first must run and answer "program 0", while the second must reach the text handler and
    // come back as its own path.
    const Case cases[] = {
        {Path("work/doc.txt"), Path("work/doc.txt")},
        {"doc.txt", Path("work/doc.txt")},  // relative to the current folder
        {"file://" + Path("work/doc.txt"), Path("work/doc.txt")},  // as a dropped file is written
        {"file://" + Path("work/資料.txt"), Path("work/資料.txt")},
        {Path("work/folder"), Path("work/folder")},
        {"\x8e\x91\x97\xbf.txt", Path("work/資料.txt")},  // the name in Shift-JIS
        {"kaltest:hello?a=1&b=2", "kaltest:hello?a=1&b=2"},
        {"KALTEST:upper", "KALTEST:upper"},
        {Path("work/prog.sh"), "program 0"},  // run directly, with no arguments
        {Path("work/marked.txt"), Path("work/marked.txt")},
        {Path("work/app.desktop"), "from-entry"},
        {Path("work/quoted.desktop"), "spaced 0"},  // %U with no URLs: no argument
        {Path("home/Desktop/kalvoreth.desktop"), "run entry 0"},
        {"kal-pathprog", "in path 0"},  // a bare program name, found in PATH
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        bool opened = false;
        EXPECT_EQ(OpenAndWatch(c.target, &opened), c.received);
        EXPECT_TRUE(opened);
    }
}

TEST_F(ShellTest, DroppedPathsAreWrittenSoTheListReadsThemBack) {
    // Blanks and valid UTF-8 stay readable in the list.
    EXPECT_EQ(p.ListEntryForPath("/home/u/a b.txt"), "file:///home/u/a b.txt");
    EXPECT_EQ(p.ListEntryForPath("/home/u/メモ 1.txt"), "file:///home/u/メモ 1.txt");
    // The percent sign is byte 25 in hex and becomes %25; left bare, it could be taken for the
    // start of an escape when the line is read back.
    EXPECT_EQ(p.ListEntryForPath("/home/u/50%.txt"), "file:///home/u/50%25.txt");
    EXPECT_EQ(p.ListEntryForPath("/home/u/a\r\nb"), "file:///home/u/a%0D%0Ab");
    // These bytes are not valid UTF-8, so each is escaped singly and the line itself stays valid
    // text.
    EXPECT_EQ(p.ListEntryForPath("/home/u/\x83\x81.txt"), "file:///home/u/%83%81.txt");
    EXPECT_EQ(p.ListEntryForPath("rel.txt"), "rel.txt");
}

// Every file that can be dropped opens again from the line the drop wrote:
// the default application receives exactly its path.
TEST_F(ShellTest, DroppedFilesOpenAgainFromTheirLines) {
    // Names that a careless round trip would change. In "report%202024.txt" the %20 belongs to the
    // name: it has to be written as %2520, and decoding once restores it, while decoding twice
    // would give a blank. The # and ? would begin a fragment or a query in an ordinary URL.
    const std::string names[] = {
        "report%202024.txt", "a#b c.txt", "q?x=1&y.txt", "50%.txt", "%E3%83%A1.txt",
        "\x83\x81\x83\x82 1.txt",  // Shift-JIS bytes, not UTF-8
        "メモ 1.txt", "tab\there.txt",
    };
    for (const std::string& name : names) {
        const std::string path = root_->Write("drops/" + name, "dropped\n");
        const std::string line = p.ListEntryForPath(path);
        SCOPED_TRACE(line);
        EXPECT_TRUE(g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr));
        EXPECT_EQ(line.find_first_of("\r\n\t"), std::string::npos);
        bool opened = false;
        EXPECT_EQ(OpenAndWatch(line, &opened), path);
        EXPECT_TRUE(opened);
        // The lookup must read the line the same way as the opening does; it answers with the bare
        // file name of the handler.
        EXPECT_EQ(p.FindExecutable(line), "handler.sh");
    }
    // A line break in a name cannot be read back through the FIFO's lines:
    // the name alone is checked.
    const std::string broken = root_->Write("drops/two\nlines.txt", "dropped\n");
    const std::string line = p.ListEntryForPath(broken);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A missing file yields an empty name, so getting the handler shows that the escaped line
    // still leads to the existing file.
    EXPECT_EQ(p.FindExecutable(line), "handler.sh");
}

// Lines written by hand, and by earlier versions (the raw path after file://).
TEST_F(ShellTest, FileUrlLinesWrittenByHandOpen) {
    root_->Write("hand/メモ 1.txt", "memo\n");
    // No "report 2024.txt" exists beside it, so the line opens only if the undecoded name is tried
    // as well.
    root_->Write("hand/report%202024.txt", "old drop\n");
    // Shift-JIS bytes as the real file name, with no UTF-8 twin. The case with " 1.txt" is the
    // reverse: there only the UTF-8 file exists, and the bytes must be converted to find it.
    root_->Write("hand/\x83\x81\x83\x82.txt", "old drop\n");
    struct Case {
        std::string line;
        std::string received;
    };
    const Case cases[] = {
        {"file://" + Path("hand/メモ 1.txt"), Path("hand/メモ 1.txt")},
        {"file://" + Path("hand/%E3%83%A1%E3%83%A2%201.txt"), Path("hand/メモ 1.txt")},
        {"file://localhost" + Path("hand/メモ 1.txt"), Path("hand/メモ 1.txt")},
        {"FILE://" + Path("hand/メモ 1.txt"), Path("hand/メモ 1.txt")},
        // a list saved in Shift-JIS naming a file whose name is UTF-8
        {"file://" + Path("hand/") + "\x83\x81\x83\x82 1.txt", Path("hand/メモ 1.txt")},
        {"file://" + Path("hand/report%202024.txt"), Path("hand/report%202024.txt")},
        {"file://" + Path("hand/\x83\x81\x83\x82.txt"), Path("hand/\x83\x81\x83\x82.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool opened = false;
        EXPECT_EQ(OpenAndWatch(c.line, &opened), c.received);
        EXPECT_TRUE(opened);
    }
    // With neither the literal nor the decoded name present, the open has to fail and not fall
    // through to a handler.
    EXPECT_FALSE(p.ShellOpen("file://" + Path("hand/%E3%83%A1-missing.txt"), SW_SHOWNORMAL));
}

TEST_F(ShellTest, FailuresAreReported) {
    // The last target goes on below a regular file as if it were a folder, so the path cannot
    // exist although its front part does.
    for (const std::string& target :
         {Path("work/missing.txt"), std::string("missing.txt"), std::string(""),
          std::string("nohandler-kal:x"), "file://" + Path("work/missing.txt"),
          Path("work/link.desktop/x")}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(p.ShellOpen(target, SW_SHOWNORMAL));
    }
}

TEST_F(ShellTest, FindsTheProgramThatWouldOpen) {
    struct Case {
        std::string target;
        std::string program;
    };
    // Documents, folders and URLs give their handler, programs give themselves, and entries give
    // the program of their Exec. "kal prog" must keep its blank, and missing.txt gives nothing
    // even though its type has a default handler.
    const Case cases[] = {
        {Path("work/doc.txt"), "handler.sh"},
        {"doc.txt", "handler.sh"},
        {Path("work/folder"), "handler.sh"},
        {"kaltest:x", "handler.sh"},
        {Path("work/prog.sh"), "prog.sh"},
        {"kal-pathprog", "kal-pathprog"},
        {Path("work/app.desktop"), "handler.sh"},
        {Path("work/quoted.desktop"), "kal prog"},
        {Path("work/missing.txt"), ""},
        {"nohandler-kal:x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(p.FindExecutable(c.target), c.program);
    }
}

TEST_F(ShellTest, ShortcutTargetIsTheAbsoluteProgramOfExec) {
    // GLib returns a newly allocated string, hence g_free as the deleter. The expected path is
    // computed because sh is a link on many systems and its place differs.
    std::unique_ptr<gchar, decltype(&g_free)> sh(g_find_program_in_path("sh"), g_free);
    ASSERT_TRUE(sh);
    struct Case {
        std::string shortcut;
        std::string target;
    };
    // Escapes in Exec must be undone exactly, as the odd folder shows, and arguments dropped. A
    // link entry, an entry without Exec, a missing entry and a plain document have no target and
    // give an empty string.
    const Case cases[] = {
        {Path("work/app.desktop"), Path("bin/handler.sh")},
        {Path("work/shell.desktop"), std::filesystem::canonical(sh.get()).string()},  // links followed
        {Path("work/quoted.desktop"), Path("work/My Apps/kal prog")},
        {Path("home/Desktop/kalvoreth.desktop"), OddFolder() + "/kalvoreth"},
        {Path("work/link.desktop"), ""},
        {Path("work/noexec.desktop"), ""},
        {Path("work/missing.desktop"), ""},
        {Path("work/doc.txt"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut);
        EXPECT_EQ(p.ResolveShortcutTarget(c.shortcut), c.target);
    }
}

}  // namespace
}  // namespace kal
