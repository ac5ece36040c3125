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

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new test::TempDir;
        const test::TempDir& t = *root_;
        // Every opener writes one line with its arguments into the FIFO.
        const std::string handler =
            t.Write("bin/handler.sh", "#!/bin/sh\nprintf '%s\\n' \"$*\" > " + (t / "fifo") + "\n");
        chmod(handler.c_str(), 0755);
        mkfifo((t / "fifo").c_str(), 0600);
        t.Write("data/applications/kal-files.desktop",
                "[Desktop Entry]\nType=Application\nName=Files\nExec=" + handler +
                    " %f\nMimeType=text/plain;inode/directory;\n");
        t.Write("data/applications/kal-urls.desktop",
                "[Desktop Entry]\nType=Application\nName=Urls\nExec=" + handler +
                    " %u\nMimeType=x-scheme-handler/kaltest;\n");
        t.Write("config/mimeapps.list",
                "[Default Applications]\ntext/plain=kal-files.desktop\n"
                "inode/directory=kal-files.desktop\nx-scheme-handler/kaltest=kal-urls.desktop\n");
        setenv("XDG_DATA_HOME", (t / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (t / "config").c_str(), 1);

        t.Write("work/doc.txt", "hello\n");
        t.Write("work/資料.txt", "shift-jis name\n");
        std::filesystem::create_directories(t / "work/folder");
        const std::string prog = t.Write(
            "work/prog.sh", "#!/bin/sh\nprintf 'program %s\\n' \"$#\" > " + (t / "fifo") + "\n");
        chmod(prog.c_str(), 0755);
        const std::string inPath = t.Write(
            "bin/kal-pathprog", "#!/bin/sh\nprintf 'in path %s\\n' \"$#\" > " + (t / "fifo") + "\n");
        chmod(inPath.c_str(), 0755);
        setenv("PATH", ((t / "bin") + ":" + getenv("PATH")).c_str(), 1);
        // A text file marked executable (as on some shared drives) is a document.
        chmod(t.Write("work/marked.txt", "echo not a program\n").c_str(), 0755);
        t.Write("work/app.desktop",
                "[Desktop Entry]\nType=Application\nName=App\nExec=" + handler + " from-entry\n");
        t.Write("work/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=kaltest:x\n");
        t.Write("work/noexec.desktop", "[Desktop Entry]\nType=Application\nName=N\n");
        t.Write("work/shell.desktop", "[Desktop Entry]\nType=Application\nName=S\nExec=sh -c true\n");
        ASSERT_EQ(chdir((t / "work").c_str()), 0);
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
        const int fd = open(Path("fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        *opened = p.ShellOpen(target, SW_SHOWNORMAL);
        std::string line;
        while (*opened && line.find('\n') == std::string::npos) {
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, 10000) <= 0) {
                break;
            }
            char buf[512];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                line.append(buf, static_cast<std::size_t>(n));
            }
        }
        close(fd);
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
    EXPECT_EQ(p.ListEntryForPath("/home/u/a b.txt"), "file:///home/u/a b.txt");
    EXPECT_EQ(p.ListEntryForPath("rel.txt"), "rel.txt");
}

TEST_F(ShellTest, FailuresAreReported) {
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
    const Case cases[] = {
        {Path("work/doc.txt"), "handler.sh"},
        {"doc.txt", "handler.sh"},
        {Path("work/folder"), "handler.sh"},
        {"kaltest:x", "handler.sh"},
        {Path("work/prog.sh"), "prog.sh"},
        {"kal-pathprog", "kal-pathprog"},
        {Path("work/app.desktop"), "handler.sh"},
        {Path("work/missing.txt"), ""},
        {"nohandler-kal:x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(p.FindExecutable(c.target), c.program);
    }
}

TEST_F(ShellTest, ShortcutTargetIsTheAbsoluteProgramOfExec) {
    std::unique_ptr<gchar, decltype(&g_free)> sh(g_find_program_in_path("sh"), g_free);
    ASSERT_TRUE(sh);
    struct Case {
        std::string shortcut;
        std::string target;
    };
    const Case cases[] = {
        {Path("work/app.desktop"), Path("bin/handler.sh")},
        {Path("work/shell.desktop"), sh.get()},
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
