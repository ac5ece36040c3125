/*
 * Checks how the program finds its own path and how the instance lock keeps a second process out.
 * Taking a lock this process already holds succeeds, so a conflict shows up just from another
 * process, and the tests start a small helper for that. The lock file lives in the folder
 * XDG_RUNTIME_DIR names, which the lock tests point to a temporary one first.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
}  // namespace kal
