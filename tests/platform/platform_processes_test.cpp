/*
 * Starts two copies of /bin/cat under known names and checks that LinuxPlatform reports those
 * names, both for a single pid and in the full process list. WaitingChild keeps each copy alive
 * while the test looks at it. Pids that belong to no process must give an empty name.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "LinuxPlatform.h"
#include "TempDir.h"

extern char** environ;

namespace kal {
namespace {

// A child that waits on its stdin until we close the pipe.
class WaitingChild {
public:
    explicit WaitingChild(std::string program) {
        int fds[2];
        // Close-on-exec matters: a child that inherited the write end of its own pipe would never
        // see end of file, and the destructor would wait forever.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        input_ = fds[1];
    }
    ~WaitingChild() {
        // The close must come first: end of file is what makes cat exit and lets waitpid return.
        close(input_);
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }
    int pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    int input_ = -1;
};

TEST(ProcessesTest, SpawnedChildIsListedByItsExecutableName) {
    test::TempDir dir;
    const std::string kept = dir / "kal-kept";
    const std::string removed = dir / "kal-removed";
    std::filesystem::copy_file("/bin/cat", kept);
    std::filesystem::copy_file("/bin/cat", removed);
    std::filesystem::permissions(kept, std::filesystem::perms::owner_all);
    std::filesystem::permissions(removed, std::filesystem::perms::owner_all);

    WaitingChild a(kept);
    WaitingChild b(removed);
    ASSERT_GT(a.pid(), 0);
    ASSERT_GT(b.pid(), 0);
    // a program whose file went away while it runs keeps its name
    std::filesystem::remove(removed);

    LinuxPlatform p;
    EXPECT_EQ(p.ProcessExeName(a.pid()), "kal-kept");
    // Linux adds " (deleted)" to the /proc exe link of a removed file; the exact comparison
    // rejects that suffix.
    EXPECT_EQ(p.ProcessExeName(b.pid()), "kal-removed");

    const auto list = p.Processes();
    auto has = [&](int pid, const std::string& name) {
        return std::any_of(list.begin(), list.end(),
                           [&](const auto& info) { return info.pid == pid && info.exeName == name; });
    };
    EXPECT_TRUE(has(a.pid(), "kal-kept"));
    EXPECT_TRUE(has(b.pid(), "kal-removed"));
    // At 23 characters this name exceeds the 15 the kernel keeps in comm, so a truncated name
    // would fail here.
    EXPECT_TRUE(has(getpid(), "platform_processes_test"));
}

TEST(ProcessesTest, UnknownProcessHasNoName) {
    LinuxPlatform p;
    EXPECT_EQ(p.ProcessExeName(0), "");
    EXPECT_EQ(p.ProcessExeName(-1), "");
    EXPECT_EQ(p.ProcessExeName(1 << 30), "");  // above any pid_max
}

}  // namespace
}  // namespace kal
