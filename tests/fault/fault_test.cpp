// Rewrites of a full-size list (15,000 lines) under faults: kalvoreth-list
// killed with SIGKILL at random moments of a rewrite, two rewrites at once,
// and a rewrite on a full disk. Afterwards the list is always the old or the
// new contents, never a part of either, and temporary files do not pile up.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileBytes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr uid_t kNobody = 65534;

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int Leftovers(const std::string& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".saving") != std::string::npos) ++n;
    return n;
}

// 15,000 timed lines of a realistic length.
std::string FullList() {
    std::string s;
    for (int i = 0; i < 15000; ++i) {
        if (i) s += "\r\n";
        char line[96];
        std::snprintf(line, sizeof line, "/home/user/Documents/projects/notes-%05d.txt %02d:%02d:%02d", i, i / 3600 % 24,
                      i / 60 % 60, i % 60);
        s += line;
    }
    return s;
}

class TempFolder {
public:
    // `inMemory`: in /dev/shm where there is one. Whether the list is ever
    // partial does not depend on the disk, and a memory file system keeps the
    // flushes to the disk from making the test slow.
    explicit TempFolder(bool inMemory = false) {
        const fs::path base = inMemory && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string t = (base / "kal-fault-XXXXXX").string();
        if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
        path_ = t;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// kalvoreth-list started with its messages going to a file.
pid_t StartList(const std::vector<std::string>& args, const std::string& errFile) {
    std::vector<std::string> all{KALVORETH_LIST_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunList(const std::vector<std::string>& args, const std::string& errFile) {
    const pid_t pid = StartList(args, errFile);
    return pid < 0 ? -1 : Wait(pid);
}

class RewriteFaults : public ::testing::Test {
protected:
    void SetUp() override {
        list = dir.path() + "/link_path.txt";
        err = dir.path() + "/err.txt";
        old = FullList();
        // What the two rewrites make of each other's output, worked out by running them.
        Write(list, old);
        ASSERT_EQ(RunList(Add(), err), 0) << Read(err);
        commented = Read(list);
        ASSERT_EQ(RunList(Remove(), err), 0) << Read(err);
        ASSERT_EQ(Read(list), old);
        ASSERT_NE(commented, old);
    }
    std::vector<std::string> Add() const { return {"--file", list, "comment", "--add", "1", "15000"}; }
    std::vector<std::string> Remove() const { return {"--file", list, "comment", "--remove", "1", "15000"}; }
    std::vector<std::string> Slide() const { return {"--file", list, "slide", "00:00:00", "23:59:59", "1"}; }

    TempFolder dir{true};
    std::string list, err, old, commented;
};

TEST_F(RewriteFaults, KilledAtRandomMomentsLeavesTheOldOrTheNewList) {
    // How long one rewrite takes here: the kills are spread over that time.
    const auto t0 = Clock::now();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(RunList(i % 2 ? Remove() : Add(), err), 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count() / 4;

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, span * 6 / 5);
    // 150 kills, fewer (at least 30) where the machine is too slow for that in 30 s.
    const auto budget = Clock::now() + std::chrono::seconds(30);
    int runs = 0, kept = 0, replaced = 0, leftBehind = 0;
    for (int i = 0; i < 150 && (i < 30 || Clock::now() < budget); ++i, ++runs) {
        const std::string before = Read(list);
        const bool adding = before == old;
        const pid_t pid = StartList(adding ? Add() : Remove(), err);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        Wait(pid);
        const std::string after = Read(list);
        ASSERT_TRUE(after == old || after == commented) << "run " << i << ": a partial list of " << after.size() << " bytes";
        (after == before ? kept : replaced)++;
        const int left = Leftovers(dir.path());
        ASSERT_LE(left, 1) << "run " << i << ": temporary files pile up";
        leftBehind += left;
    }
    std::cout << "fault: " << runs << " kills over " << span << " us per rewrite: " << kept << " kept the old list, "
              << replaced << " had the new one, " << leftBehind << " left a temporary file (removed by the next)\n";
    EXPECT_GT(kept, 0);
    EXPECT_GT(replaced, 0);
    ASSERT_EQ(RunList(Add(), err), 0);  // an undisturbed rewrite clears the last leftover
    EXPECT_EQ(Leftovers(dir.path()), 0);
}

TEST_F(RewriteFaults, TwoRewritesAtOnceNeverMix) {
    // Every order the two can take effect in.
    Write(list, old);
    ASSERT_EQ(RunList(Slide(), err), 0);
    const std::string slid = Read(list);
    ASSERT_EQ(RunList(Add(), err), 0);
    const std::string slidThenCommented = Read(list);
    Write(list, commented);
    ASSERT_EQ(RunList(Slide(), err), 0);
    const std::string commentedThenSlid = Read(list);
    const std::set<std::string> outcomes{commented, slid, slidThenCommented, commentedThenSlid};

    const std::string err2 = dir.path() + "/err2.txt";
    // 60 pairs, fewer (at least 20) where the machine is too slow for that in 30 s.
    const auto budget = Clock::now() + std::chrono::seconds(30);
    int pairs = 0, refused = 0;
    for (int i = 0; i < 60 && (i < 20 || Clock::now() < budget); ++i, ++pairs) {
        Write(list, old);
        const pid_t a = StartList(Add(), err);
        const pid_t b = StartList(Slide(), err2);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        const int sa = Wait(a), sb = Wait(b);
        // Each has a temporary file of its own: neither is refused.
        EXPECT_EQ(sa, 0) << "pair " << i << ": " << Read(err);
        EXPECT_EQ(sb, 0) << "pair " << i << ": " << Read(err2);
        refused += (sa != 0) + (sb != 0);
        const std::string after = Read(list);
        ASSERT_TRUE(outcomes.count(after)) << "pair " << i << ": a mixture of " << after.size() << " bytes";
        ASSERT_EQ(Leftovers(dir.path()), 0) << "pair " << i;
    }
    std::cout << "fault: " << pairs << " pairs of rewrites at once, " << refused << " refused\n";
}

// The new list reaches the disk before it takes the old one's place, and the
// folder after: seen in the system calls of a rewrite.
TEST_F(RewriteFaults, TheNewListIsFlushedBeforeTheRename) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/deps.sh test)";
    const std::string trace = dir.path() + "/trace.txt";
    std::vector<std::string> args{"-f", "-qq", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", trace,
                                  KALVORETH_LIST_BIN};
    for (const std::string& a : Add()) args.push_back(a);
    std::vector<char*> argv{const_cast<char*>("/usr/bin/strace")};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    if (Wait(pid) != 0 || !fs::exists(trace)) GTEST_SKIP() << "cannot trace here: " << Read(trace);
    ASSERT_EQ(Read(list), commented);
    std::vector<std::string> calls;
    std::istringstream lines(Read(trace));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t name = line.find_first_not_of("0123456789 ");
        if (name != std::string::npos) calls.push_back(line.substr(name, line.find('(', name) - name));
    }
    const auto rename = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("rename"); });
    ASSERT_NE(rename, calls.end()) << Read(trace);
    EXPECT_NE(std::find(calls.begin(), rename, "fsync"), rename) << "no flush before the rename:\n" << Read(trace);
    EXPECT_NE(std::find(rename, calls.end(), "fsync"), calls.end()) << "the folder is not flushed:\n" << Read(trace);
    EXPECT_NE(Read(trace).find("/.link_path.txt.saving-"), std::string::npos) << Read(trace);
}

// kalvoreth-list started as user nobody (a child that drops root first), with
// nobody's own state folder for the journal of a rewrite in place.
pid_t StartListAsNobody(const std::vector<std::string>& args, const std::string& errFile, const std::string& state) {
    std::vector<std::string> all{KALVORETH_LIST_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string stateVar = "XDG_STATE_HOME=" + state;
    char* env[] = {stateVar.data(), const_cast<char*>("HOME=/nonexistent"), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open("/dev/null", O_WRONLY), err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(101);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(100);
        ::execve(argv[0], argv.data(), env);
        ::_exit(102);
    }
    return pid;
}

// The rewrite in place (a folder the user may not write, a list the user may):
// killed at any moment, the list is the old or the new, or its next read puts
// the old one back.
TEST(InPlaceRewriteFaults, KilledAtRandomMomentsTheNextReadPutsTheOldListBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that user nobody may not write";
    TempFolder dir(true), state(true);
    const std::string list = dir.path() + "/link_path.txt", err = state.path() + "/err.txt";
    const std::string old = FullList();
    Write(list, old);
    ASSERT_EQ(::chown(list.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(state.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // root's: nobody makes no file here
    const std::vector<std::string> add{"--file", list, "comment", "--add", "1", "15000"};
    const std::vector<std::string> remove{"--file", list, "comment", "--remove", "1", "15000"};
    const std::vector<std::string> plan{"--file", list, "plan", "--at", "00:00:00"};
    auto run = [&](const std::vector<std::string>& args) {
        const pid_t pid = StartListAsNobody(args, err, state.path());
        return pid < 0 ? -1 : Wait(pid);
    };
    const int first = run(add);
    if (first == 100) GTEST_SKIP() << "cannot become user nobody here";
    ASSERT_EQ(first, 0) << Read(err);
    const std::string commented = Read(list);
    ASSERT_NE(commented, old);
    const ino_t inode = [&] {
        struct stat st {};
        ::stat(list.c_str(), &st);
        return st.st_ino;
    }();

    const auto t0 = Clock::now();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(run(i % 2 ? add : remove), 0) << Read(err);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count() / 4;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, span * 6 / 5);
    const auto budget = Clock::now() + std::chrono::seconds(30);
    int runs = 0, kept = 0, replaced = 0, mended = 0;
    for (int i = 0; i < 150 && (i < 30 || Clock::now() < budget); ++i, ++runs) {
        const std::string before = Read(list);
        const pid_t pid = StartListAsNobody(before == old ? add : remove, err, state.path());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        Wait(pid);
        std::string after = Read(list);
        if (after != old && after != commented) {
            // Cut short: the next start of the program reads the list first.
            ASSERT_EQ(run(plan), 0) << Read(err);
            after = Read(list);
            ++mended;
            ASSERT_TRUE(after == before) << "run " << i << ": a partial list of " << after.size() << " bytes put back as "
                                         << (after == old ? "the old list" : after == commented ? "the new list" : "neither");
        }
        ASSERT_TRUE(after == old || after == commented) << "run " << i << ": a partial list of " << after.size() << " bytes";
        (after == before ? kept : replaced)++;
    }
    std::cout << "fault: " << runs << " kills of a rewrite in place over " << span << " us: " << kept
              << " kept the old list, " << replaced << " had the new one, " << mended
              << " were cut short and put back by the next read\n";
    EXPECT_GT(kept, 0);
    // An undisturbed rewrite clears what a killed one left of its journal.
    ASSERT_EQ(run(Read(list) == old ? add : remove), 0) << Read(err);
    struct stat st {};
    ASSERT_EQ(::stat(list.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);  // always the same file, rewritten where it is
    EXPECT_EQ(Leftovers(dir.path()), 0);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(state.path() + "/kalvoreth", ec))
        ADD_FAILURE() << "left in the state folder: " << e.path().filename();
}

// A small file system of its own, full but for a few kilobytes.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; full-disk test not run";
        mountPoint = dir.path() + "/disk";
        fs::create_directory(mountPoint);
        if (::mount("kal-fault", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); full-disk test not run";
        mounted = true;
        list = mountPoint + "/link_path.txt";
        old = FullList();
        Write(list, old);
        ASSERT_EQ(Read(list), old);
        // Fill the rest, then leave 16 KiB: far less than a second copy of the list.
        const std::string filler = mountPoint + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        off_t size = 0;
        while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) size += 4096;
        ASSERT_EQ(::ftruncate(fd, size > 16384 ? size - 16384 : 0), 0);
        ::close(fd);
    }
    void TearDown() override {
        if (mounted) ::umount2(mountPoint.c_str(), MNT_DETACH);
    }

    TempFolder dir;
    std::string mountPoint, list, old;
    bool mounted = false;
};

TEST_F(FullDisk, TheOldListSurvivesAndTheErrorSaysSo) {
    const std::string err = dir.path() + "/err.txt";
    EXPECT_EQ(RunList({"--file", list, "comment", "--add", "1", "15000"}, err), 1);
    EXPECT_EQ(Read(err), "link_path.txtが開けません\nkalvoreth-list: " + list +
                             ": the disk is full; the list was left as it was\n");
    EXPECT_EQ(Read(list), old);
    EXPECT_EQ(Leftovers(mountPoint), 0);

    // A drop that does not fit adds nothing, not even part of a line.
    EXPECT_FALSE(kal::AppendFileBytes(list, "\r\n" + std::string(64 * 1024, 'd')));
    EXPECT_EQ(kal::LastFileFault(), kal::FileFault::NoSpace);
    EXPECT_EQ(Read(list), old);

    // The rewrite in place (the folder not writable for the user) reserves
    // the space before it writes anything.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);  // nobody may pass through
    ASSERT_EQ(::chown(mountPoint.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(list.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(mountPoint.c_str(), 0555), 0);
    fs::create_directory(dir.path() + "/state");  // nobody's state folder, off the full disk
    ASSERT_EQ(::chown((dir.path() + "/state").c_str(), kNobody, kNobody), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(100);
        ::setenv("XDG_STATE_HOME", (dir.path() + "/state").c_str(), 1);
        const bool ok = kal::ReplaceFileBytes(list, old + std::string(64 * 1024, 'x'));
        ::_exit(!ok && kal::LastFileFault() == kal::FileFault::NoSpace ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot become user nobody here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(list), old);
    EXPECT_EQ(Leftovers(mountPoint), 0);
}

}  // namespace
