#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "InstanceLock.h"
#include "LinuxPlatform.h"
#include "TempDir.h"

// Handed to the helper so that it sees the XDG_RUNTIME_DIR set here and looks for the lock in the
// same folder.
extern char** environ;

namespace kal {
namespace {

// Runs the helper (a second process) on lock `name`; its exit status.
int TryLockInAnotherProcess(const std::string& name) {
    std::string helper = KAL_LOCK_HELPER;
    std::string arg = name;
    // argv needs writable strings, hence the local copies.
    char* argv[] = {helper.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A helper ended by a signal gives -1, which matches neither kTaken nor kHeld.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// These two must agree with the exit statuses of lock_helper.cpp.
constexpr int kTaken = 0;
constexpr int kHeld = 3;

TEST(IdentityTest, ModulePathIsThisProgram) {
    LinuxPlatform p;
    const std::string path = p.ModulePath();
    EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(std::filesystem::path(path).filename(), "platform_identity_test");
}

TEST(IdentityTest, LockFileNamesAreSingleSafeNames) {
    using instance_lock::FileNameFor;
    EXPECT_EQ(FileNameFor("/HOME/A/KAL.EXE"), "kalvoreth-%2FHOME%2FA%2FKAL.EXE.lock");
    // The percent sign is escaped as well, so two different names cannot end up as the same file
    // name.
    EXPECT_EQ(FileNameFor("A%2FB"), "kalvoreth-A%252FB.lock");  // not the same as "A/B"
    EXPECT_NE(FileNameFor("A%2FB"), FileNameFor("A/B"));
    // The length is given because a plain literal would end at the zero byte.
    EXPECT_EQ(FileNameFor(std::string("A\0B", 3)), "kalvoreth-A%00B.lock");

    const std::string longA = "/" + std::string(300, 'A');
    const std::string longB = "/" + std::string(299, 'A') + "B";
    // Escaped, these 301 characters would pass the 255 bytes Linux file systems commonly allow for
    // a name. The "=" after the prefix sets hashed names apart from escaped ones.
    const std::string hashed = FileNameFor(longA);
    EXPECT_LE(hashed.size(), 200u);
    EXPECT_EQ(hashed.find('/'), std::string::npos);
    EXPECT_EQ(hashed.rfind("kalvoreth=", 0), 0u);
    EXPECT_NE(hashed, FileNameFor(longB));
    EXPECT_EQ(hashed, FileNameFor(longA));
}

TEST(IdentityTest, SecondProcessCannotTakeTheLock) {
    test::TempDir runtime;
    // Folder() passes over a runtime folder that others can write to.
    chmod(runtime.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);

    const std::string name = "/OPT/KALVORETH/KALVORETH";
    LinuxPlatform p;
    ASSERT_TRUE(p.AcquireInstanceLock(name));
    EXPECT_TRUE(std::filesystem::exists(runtime / instance_lock::FileNameFor(name)));
    EXPECT_TRUE(p.AcquireInstanceLock(name));  // we hold it already

    EXPECT_EQ(TryLockInAnotherProcess(name), kHeld);
    EXPECT_EQ(TryLockInAnotherProcess(name + "2"), kTaken);

    // The lock ends with the process that held it.
    const std::string other = "/OPT/OTHER/OTHER";
    // The helper has exited by the time its status is known, so its lock is free for the next
    // line.
    EXPECT_EQ(TryLockInAnotherProcess(other), kTaken);
    EXPECT_TRUE(p.AcquireInstanceLock(other));
}

TEST(IdentityTest, RuntimeFolderOfSomeoneElseIsNotUsed) {
    test::TempDir runtime;
    chmod(runtime.path().c_str(), 0777);  // writable by others: not private
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    EXPECT_NE(instance_lock::Folder(), runtime.path());

    chmod(runtime.path().c_str(), 0700);
    EXPECT_EQ(instance_lock::Folder(), runtime.path());

    setenv("XDG_RUNTIME_DIR", (runtime / "missing").c_str(), 1);
    const std::string fallback = instance_lock::Folder();
    EXPECT_EQ(fallback, "/tmp/kalvoreth-" + std::to_string(geteuid()));
    struct stat st{};
    ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The folder a lock goes in, for each state of the first two places that
// another local user could bring about (or that is simply wrong): only a real
// folder of ours, not a link, with mode 0700 is used; a folder of our own
// that nobody else can write to is tightened; otherwise the next place.
TEST(IdentityTest, OnlyAPrivateFolderTakesTheLock) {
    using instance_lock::Place;
    const bool root = geteuid() == 0;  // may give a folder to another user
    struct Case {
        const char* what;
        std::function<void(const std::string&)> prepare;  // of the folder at this path
        bool used;                                         // the place is chosen
        bool needsRoot = false;
    };
    const auto folder = [](mode_t mode) {
        return [mode](const std::string& dir) {
            ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
            ASSERT_EQ(chmod(dir.c_str(), mode), 0);
        };
    };
    const auto linkTo = [](const std::string& target) {
        return [target](const std::string& dir) {
            mkdir(target.c_str(), 0700);
            ASSERT_EQ(symlink(target.c_str(), dir.c_str()), 0);
        };
    };
    const auto othersFolder = [](mode_t mode) {
        return [mode](const std::string& dir) {
            ASSERT_EQ(mkdir(dir.c_str(), mode), 0);
            ASSERT_EQ(chmod(dir.c_str(), mode), 0);
            ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);  // nobody's
        };
    };
    const auto file = [](const std::string& dir) { std::ofstream(dir) << "x"; };
    const auto nothing = [](const std::string&) {};

    // The runtime folder is the desktop's: used as it is, never made or changed.
    test::TempDir t;
    const Case runtimeCases[] = {
        {"mode 0700", folder(0700), true},
        {"mode 0755", folder(0755), false},
        {"mode 0777", folder(0777), false},
        {"missing", nothing, false},
        {"a link to a folder of ours", linkTo(t / "elsewhere-r"), false},
        {"a file", file, false},
        {"another user's, mode 0700", othersFolder(0700), false, true},
    };
    for (const Case& c : runtimeCases) {
        if (c.needsRoot && !root) continue;
        SCOPED_TRACE(std::string("runtime folder: ") + c.what);
        test::TempDir d;
        const std::string runtime = d / "runtime";
        const std::string fallback = d / "fallback";
        c.prepare(runtime);
        struct stat before{};
        const bool there = lstat(runtime.c_str(), &before) == 0;
        const std::vector<Place> places = {{runtime, false}, {fallback, true}};
        EXPECT_EQ(instance_lock::Folder(places), c.used ? runtime : fallback);
        struct stat after{};
        EXPECT_EQ(lstat(runtime.c_str(), &after) == 0, there) << "the runtime folder was made";
        if (there) {
            EXPECT_EQ(after.st_mode, before.st_mode) << "the runtime folder was changed";
        }
    }

    // Our own folders (/tmp/kalvoreth-UID, the one in the cache folder): made
    // when missing, tightened when only we can write to them.
    const Case ownCases[] = {
        {"missing", nothing, true},
        {"mode 0700", folder(0700), true},
        {"mode 0755 (tightened)", folder(0755), true},
        {"mode 0500 (tightened)", folder(0500), true},
        {"mode 0777", folder(0777), false},
        {"mode 0770", folder(0770), false},
        {"a link to a folder of ours", linkTo(t / "elsewhere-o"), false},
        {"a dangling link", [](const std::string& dir) { ASSERT_EQ(symlink("/nonexistent", dir.c_str()), 0); }, false},
        {"a file", file, false},
        {"another user's, mode 0777", othersFolder(0777), false, true},
        {"another user's, mode 0700", othersFolder(0700), false, true},
    };
    for (const Case& c : ownCases) {
        if (c.needsRoot && !root) continue;
        SCOPED_TRACE(std::string("own folder: ") + c.what);
        test::TempDir d;
        const std::string own = d / "kalvoreth-1000";
        const std::string home = d / "home/.cache/kalvoreth";  // its parents are made too
        c.prepare(own);
        const std::vector<Place> places = {{d / "no-runtime", false}, {own, true}, {home, true}};
        const std::string chosen = instance_lock::Folder(places);
        EXPECT_EQ(chosen, c.used ? own : home);
        struct stat st{};
        ASSERT_EQ(lstat(chosen.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
    }
}

// With no private folder at all the lock is not taken: the program does not
// run unguarded beside another copy.
TEST(IdentityTest, NoPrivateFolderMeansNoLock) {
    test::TempDir d;
    const std::string runtime = d / "runtime";
    mkdir(runtime.c_str(), 0777);
    chmod(runtime.c_str(), 0777);
    const std::string blocked = d.Write("blocked", "a file, not a folder");
    const std::vector<instance_lock::Place> places = {
        {runtime, false}, {blocked + "/kalvoreth-1000", true}, {blocked + "/.cache/kalvoreth", true}};
    EXPECT_EQ(instance_lock::Folder(places), "");
    EXPECT_EQ(instance_lock::Acquire("/OPT/NOWHERE/KALVORETH", places), instance_lock::Outcome::Unavailable);
    // Asked again: still not taken (a failure is never remembered as held).
    EXPECT_EQ(instance_lock::Acquire("/OPT/NOWHERE/KALVORETH", places), instance_lock::Outcome::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(runtime + "/" + instance_lock::FileNameFor("/OPT/NOWHERE/KALVORETH")));

    // A private folder found later is used.
    const std::vector<instance_lock::Place> good = {{d / "fresh", true}};
    EXPECT_EQ(instance_lock::Acquire("/OPT/NOWHERE/KALVORETH", good), instance_lock::Outcome::Acquired);
    EXPECT_TRUE(std::filesystem::exists(d / ("fresh/" + instance_lock::FileNameFor("/OPT/NOWHERE/KALVORETH"))));
}

// A lock file that is not our regular file (a link planted before the folder
// was ours) is not used.
TEST(IdentityTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    test::TempDir d;
    const std::string dir = d / "locks";
    mkdir(dir.c_str(), 0700);
    const std::string target = d.Write("target", "");
    const std::string name = "/OPT/LINKED/KALVORETH";
    ASSERT_EQ(symlink(target.c_str(), (dir + "/" + instance_lock::FileNameFor(name)).c_str()), 0);
    EXPECT_EQ(instance_lock::Acquire(name, {{dir, true}}), instance_lock::Outcome::Unavailable);
}

TEST(IdentityTest, DefaultPlacesInOrder) {
    setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    setenv("XDG_CACHE_HOME", "/home/u/cache", 1);
    auto places = instance_lock::DefaultPlaces();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].path, "/run/user/4242");
    EXPECT_FALSE(places[0].ours);
    EXPECT_EQ(places[1].path, "/tmp/kalvoreth-" + std::to_string(geteuid()));
    EXPECT_TRUE(places[1].ours);
    EXPECT_EQ(places[2].path, "/home/u/cache/kalvoreth");
    EXPECT_TRUE(places[2].ours);

    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CACHE_HOME");
    setenv("HOME", "/home/u", 1);
    places = instance_lock::DefaultPlaces();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].path, "/tmp/kalvoreth-" + std::to_string(geteuid()));
    EXPECT_EQ(places[1].path, "/home/u/.cache/kalvoreth");
}

}  // namespace
}  // namespace kal
