// The list and the settings file when they are not plain files the user may
// write: read-only, a link, private, a folder or a pipe in their place, a
// folder the user may not write. Real files in a temporary folder, the
// machine simulated.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "Fixture.h"

namespace kal {
namespace {

namespace fs = std::filesystem;
using S = SettingsFile;

constexpr uid_t kNobody = 65534;

struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Puts a folder or a pipe where a file is expected.
void MakeOdd(const std::string& path, const std::string& kind) {
    fs::remove_all(path);
    if (kind == "folder") ASSERT_TRUE(fs::create_directory(path));
    else ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

bool IsOfKind(const std::string& path, const std::string& kind) {
    return kind == "folder" ? fs::is_directory(path) : fs::is_fifo(path);
}

// Temporary files that rewrites left in the folder.
int Leftovers(const std::string& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".saving") != std::string::npos) ++n;
    return n;
}

class OddFilesTest : public ProgramTest {
protected:
    // An open that waits for a pipe's other end would hang the test: end it.
    void SetUp() override {
        ::alarm(30);
        sim.modulePath = dir.File("Kalvoreth");  // the list commands use the program's folder
    }
    void TearDown() override { ::alarm(0); }

    void StartInLinkMode(const std::string& list) {
        SetClock(10, 0, 0);
        WriteSettings({{S::kLinkMode, 1}, {S::kWaitNormalSetting, 0}});
        dir.Write("link_path.txt", list);
        Start();
        Tick();
        dlg->m_bStartupPending = 0;
    }
    bool CommentAll() { return dlg->OnCommentOk(CommentFields{}); }
};

class OddSettingsTest : public OddFilesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OddSettingsTest, AFolderOrPipeForSettingsGivesTheMessageAtStart) {
    MakeOdd(dir.File("settings.txt"), GetParam());
    Start();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"settings.txtが開けません"});
    EXPECT_FALSE(view.timerRunning);
    EXPECT_EQ(view.trayAdds, 0);
    view.messages.clear();
    dlg->OnSetLinkMode();  // a writer: the value stays in memory only
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"settings.txtが開けません"});
    EXPECT_TRUE(IsOfKind(dir.File("settings.txt"), GetParam()));
}

class OddListTest : public OddFilesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OddListTest, AFolderOrPipeForTheListIsNeverOpened) {
    WriteSettings({{S::kLinkMode, 1}});
    MakeOdd(dir.File("link_path.txt"), GetParam());
    Start();  // looks for QUIT lines in the list
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"link_path.txtが開けません"});
    view.messages.clear();
    Tick(700);  // the start-up sequence and a minute's reload read it too: silently
    EXPECT_TRUE(view.messages.empty());

    dlg->RunLinkList();
    dlg->OnDropFiles({"/a.txt"});
    EXPECT_FALSE(CommentAll());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>(3, "link_path.txtが開けません"));
    EXPECT_TRUE(sim.launches.empty());
    EXPECT_EQ(dlg->m_bArmed, 0);
    EXPECT_TRUE(IsOfKind(dir.File("link_path.txt"), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddSettingsTest, ::testing::Values("folder", "pipe"));
INSTANTIATE_TEST_SUITE_P(Kinds, OddListTest, ::testing::Values("folder", "pipe"));

TEST_F(OddFilesTest, AReadOnlyListIsRefusedAndLeftAlone) {
    const std::string list = "-a.txt\r\nb.txt";
    StartInLinkMode(list);
    ASSERT_EQ(::chmod(dir.File("link_path.txt").c_str(), 0444), 0);
    dir.Write("other.txt", "other");

    dlg->RunLinkList();  // launches, then cannot write back: no SET
    EXPECT_EQ(sim.launches.size(), 1u);
    EXPECT_EQ(dlg->m_bArmed, 0);
    dlg->OnDropFiles({"/c.txt"});
    EXPECT_FALSE(CommentAll());
    view.openFileAnswers = {dir.File("other.txt")};
    dlg->ReplaceLinkFile();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>(4, "link_path.txtが開けません"));
    EXPECT_EQ(dir.Read("link_path.txt"), list);
    EXPECT_EQ(Stat(dir.File("link_path.txt")).st_mode & 07777, 0444u);
    EXPECT_EQ(Leftovers(dir.path()), 0);
}

TEST_F(OddFilesTest, ALinkedListIsRewrittenWhereItPointsTo) {
    fs::create_directory(dir.File("lists"));
    dir.Write("lists/mine.txt", "-a.txt\r\nb.txt");
    StartInLinkMode("");
    fs::remove(dir.File("link_path.txt"));
    fs::create_symlink("lists/mine.txt", dir.File("link_path.txt"));

    dlg->RunLinkList();
    EXPECT_EQ(dir.Read("lists/mine.txt"), "a.txt\r\nb.txt");
    EXPECT_EQ(dlg->m_bArmed, 1);  // written back: LINK mode sets
    dlg->OnDropFiles({"/c.txt"});
    EXPECT_EQ(dir.Read("lists/mine.txt"), "a.txt\r\nb.txt\r\n/c.txt");
    EXPECT_TRUE(CommentAll());
    EXPECT_EQ(dir.Read("lists/mine.txt"), "//a.txt\r\n//b.txt\r\n///c.txt");
    EXPECT_TRUE(fs::is_symlink(dir.File("link_path.txt")));
    EXPECT_EQ(fs::read_symlink(dir.File("link_path.txt")), "lists/mine.txt");
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(Leftovers(dir.path()) + Leftovers(dir.File("lists")), 0);
}

TEST_F(OddFilesTest, RewritesKeepTheModeAndDropsAppendInPlace) {
    StartInLinkMode("");
    const std::string path = dir.File("link_path.txt");
    for (mode_t mode : {0600u, 0640u, 0664u}) {
        SCOPED_TRACE(mode);
        dir.Write("link_path.txt", "-a.txt");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        dlg->RunLinkList();
        EXPECT_EQ(dir.Read("link_path.txt"), "a.txt");
        EXPECT_EQ(Stat(path).st_mode & 07777, mode);
        EXPECT_TRUE(CommentAll());
        EXPECT_EQ(Stat(path).st_mode & 07777, mode);

        const ino_t before = Stat(path).st_ino;
        dlg->OnDropFiles({"/b.txt"});
        EXPECT_EQ(dir.Read("link_path.txt"), "//a.txt\r\n/b.txt");
        EXPECT_EQ(Stat(path).st_ino, before);  // the same file, extended
        EXPECT_EQ(Stat(path).st_mode & 07777, mode);
    }
    EXPECT_TRUE(view.messages.empty());
}

// Runs `check` in a child process as user nobody; its exit status.
int AsNobody(const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(OddFilesTest, AFolderTheUserMayNotWriteStillGetsTheRewriteAndTheSet) {
    StartInLinkMode("-a.txt\r\nb.txt");
    if (::geteuid() == 0) {
        for (const char* name : {"", "/link_path.txt", "/settings.txt"})
            ASSERT_EQ(::chown((dir.path() + name).c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // The rewrite in place keeps a copy of the old list in the user's state folder.
    TempDir state;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(state.path().c_str(), kNobody, kNobody), 0);
    }
    const int status = AsNobody([&] {
        ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
        dlg->RunLinkList();
        return (dir.Read("link_path.txt") == "a.txt\r\nb.txt" ? 0 : 1) | (dlg->m_bArmed == 1 ? 0 : 2) |
               (view.messages.empty() ? 0 : 4);
    });
    ::chmod(dir.path().c_str(), 0700);
    if (status == 100) GTEST_SKIP() << "cannot become user nobody here";
    EXPECT_EQ(status, 0) << "1: not rewritten, 2: no SET, 4: a message";
    EXPECT_EQ(dir.Read("link_path.txt"), "a.txt\r\nb.txt");
    EXPECT_EQ(Leftovers(dir.path()), 0);
}

}  // namespace
}  // namespace kal
