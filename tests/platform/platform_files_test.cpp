/*
 * Checks LinuxPlatform's folder lookups and its copy, delete and existence calls on real files.
 * One fixture points HOME and XDG_CONFIG_HOME into a temporary folder, so the user's own settings
 * play no part; the other gives each test an empty folder. The tests compare the returned result
 * and also look at the disk, because a right answer with a wrong side effect must fail too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "LinuxPlatform.h"
#include "TempDir.h"

namespace kal {
namespace {

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("HOME", (home / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    test::TempDir home;
    // Constructed before SetUp changes the environment, so the folders must be looked up when
    // asked for, not in the constructor.
    LinuxPlatform p;
};

// The entry counts if its name matches exactly and its value is quoted; otherwise the answer falls
// back to Desktop under HOME. $HOME is expanded, escaped quotes are unescaped, a CR before the
// line end is dropped, and so is a trailing slash: "/srv/desk/" gives "/srv/desk".
TEST_F(FoldersTest, DesktopComesFromUserDirs) {
    const std::string h = home / "home";
    struct Case {
        const char* userDirs;  // nullptr: no file
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, h + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", h + "/Bureau"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"/srv/desk/\"\n", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", h},
        {"XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\r\n", h + "/デスクトップ"},
        {"XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n", h + "/My \"Desk\""},
        {"XDG_DESKTOP_DIR=relative\nXDG_DESKTOPX=\"/x\"\n", h + "/Desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDirs ? c.userDirs : "(no file)");
        // Each case starts without the file, which is the whole setup of the nullptr case.
        std::filesystem::remove(home / "config/user-dirs.dirs");
        if (c.userDirs != nullptr) {
            home.Write("config/user-dirs.dirs", c.userDirs);
        }
        EXPECT_EQ(p.DesktopFolder(), c.expected);
    }
}

TEST_F(FoldersTest, StartupFolderIsAutostartAndExists) {
    EXPECT_EQ(p.StartupFolder(), home / "config/autostart");
    // The test never makes this folder, so finding it shows that the call did.
    EXPECT_TRUE(std::filesystem::is_directory(home / "config/autostart"));

    // Without the variable the base becomes .config under HOME. The same object must notice the
    // change, so the earlier answer may not be kept.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(p.StartupFolder(), home / "home/.config/autostart");
    EXPECT_TRUE(std::filesystem::is_directory(home / "home/.config/autostart"));

    EXPECT_EQ(p.PathSeparator(), '/');
    EXPECT_EQ(p.ShortcutSuffix(), ".desktop");
}

class FilesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    LinuxPlatform p;
};

TEST_F(FilesTest, CopyNeverOverwrites) {
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        // Multiplying by 7 runs through all 256 byte values, zero included, before repeating, so a
        // copy that stops at a zero byte or alters some values shows up.
        big[i] = static_cast<char>(i * 7);
    }
    const std::string src = dir.Write("src.desktop", big);
    chmod(src.c_str(), 0755);
    const std::string existing = dir.Write("existing", "keep me");
    std::filesystem::create_directory(dir / "folder");

    using R = Platform::CopyResult;
    struct Case {
        std::string from, to;
        R expected;
        bool targetAfter;  // the target exists afterwards
    };
    const Case cases[] = {
        {src, dir / "copy.desktop", R::Ok, true},
        {src, existing, R::TargetExists, true},
        {dir / "missing", dir / "none", R::Failed, false},
        {dir / "folder", dir / "none", R::Failed, false},
        {src, dir / "no/such/folder/x", R::Failed, false},
        // reading /proc/self/mem at offset 0 fails after the target was made:
        // the partial copy is removed
        {"/proc/self/mem", dir / "partial", R::Failed, false},
    };
    // The disk is checked after each case: a failed copy leaves no target, and an existing one
    // stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(p.CopyFileNoOverwrite(c.from, c.to), c.expected);
        EXPECT_EQ(std::filesystem::exists(c.to), c.targetAfter);
    }
    EXPECT_EQ(test::ReadAll(dir / "copy.desktop"), big);
    EXPECT_EQ(test::ReadAll(existing), "keep me");
    struct stat st{};
    ASSERT_EQ(stat((dir / "copy.desktop").c_str(), &st), 0);
    // The source's execute permission has to come along with its content.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // a dangling link at the target counts as an existing target
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(p.CopyFileNoOverwrite(src, dir / "dangling"), R::TargetExists);
    // Opening the link for writing would have made this file, so its absence shows that the copy
    // did not go through the link.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST_F(FilesTest, DeleteTellsNotFoundFromFailure) {
    const std::string file = dir.Write("file", "x");
    std::filesystem::create_directory(dir / "folder");
    using R = Platform::DeleteResult;
    EXPECT_EQ(p.DeleteFile(file), R::Ok);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(p.DeleteFile(file), R::NotFound);
    EXPECT_EQ(p.DeleteFile(dir / "no/such/file"), R::NotFound);
    // A folder is refused even when empty, and that counts as a failure rather than as not found.
    EXPECT_EQ(p.DeleteFile(dir / "folder"), R::Failed);
    EXPECT_TRUE(std::filesystem::exists(dir / "folder"));
}

TEST_F(FilesTest, ExistsForFilesAndFolders) {
    EXPECT_TRUE(p.FileExists(dir.Write("file", "")));
    EXPECT_TRUE(p.FileExists(dir.path()));
    EXPECT_FALSE(p.FileExists(dir / "missing"));
    EXPECT_FALSE(p.FileExists(""));
}

}  // namespace
}  // namespace kal
