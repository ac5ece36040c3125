// The program's file access (FileBytes.h) on real files: odd files in place of
// the list or the settings, read-only files, links, permissions and owners,
// temporary files, and a folder the user may not write.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "RewriteJournal.h"
#include "TempDir.h"

namespace kal {
namespace {

namespace fs = std::filesystem;
// Used as both the user and the group id: tests give files to it, and AsNobody switches a child
// process to it.
constexpr uid_t kNobody = 65534;

// Describes the entry itself, not what a link points to. A failed call is recorded as a test
// failure and a zeroed struct comes back, so the test goes on.
struct stat Lstat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Names in this folder that contain ".saving", which the temporary files of a rewrite carry.
// Subfolders are not searched, so tests check each folder a rewrite could have used.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".saving") != std::string::npos) out.push_back(e.path().filename());
    return out;
}

// Every access the program makes, on one path; true when it succeeded.
struct Access {
    // More than a label for traces: tests compare it with "replace" and look for the prefix "read"
    // to choose the expected result, so renaming an entry changes what they expect.
    const char* name;
    std::function<bool(const std::string&)> run;
};
// The order matters to the missing-file check: replace runs before append and patch, and would
// leave them a file to find if it were not removed.
const std::vector<Access>& Accesses() {
    static const std::vector<Access> all = {
        {"read", [](const std::string& p) { std::string s; return ReadFileBytes(p, s); }},
        {"read head",
         [](const std::string& p) {
             unsigned char b[92];
             int n = 0;
             return ReadFileHead(p, b, 92, n);
         }},
        {"replace", [](const std::string& p) { return ReplaceFileBytes(p, "new"); }},
        {"append", [](const std::string& p) { return AppendFileBytes(p, "more"); }},
        {"patch", [](const std::string& p) { return PatchFileBytes(p, {{4, "ab"}}); }},
    };
    return all;
}

class FileBytesTest : public ::testing::Test {
protected:
    // A blocking open of a pipe would hang the test: end it instead. The
    // journals of rewrites in place go to a state folder of the test's own.
    void SetUp() override {
        ::alarm(30);
        ::chmod(state.path().c_str(), 0755);
        ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_STATE_HOME");
        ::alarm(0);
    }
    // The journals in the state folder.
    std::vector<std::string> Journals() const {
        std::vector<std::string> out;
        if (fs::exists(state / "kalvoreth"))
            for (const auto& e : fs::directory_iterator(state / "kalvoreth")) out.push_back(e.path().filename());
        return out;
    }
    std::string JournalOf(const std::string& path) const {
        const struct stat st = Lstat(path);
        return state / ("kalvoreth/" + journal::FileName(std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino)));
    }
    test::TempDir dir, state;
};

// Runs the five accesses on five odd names. A refusal must come from the file's type, and must
// come without waiting for the other end of a pipe.
TEST_F(FileBytesTest, OddFilesAreRefusedWithoutWaiting) {
    const std::string folder = dir / "folder.txt";
    const std::string fifo = dir / "fifo.txt";
    const std::string fedFifo = dir / "fed-fifo.txt";
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(fedFifo.c_str(), 0644), 0);
    // A pipe with a writer that keeps it open (and a reader for writes).
    const int held = ::open(fedFifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    // With bytes waiting and both ends open, reads and writes on this pipe would succeed, so a
    // refusal cannot be owed to an empty or unconnected pipe.
    ASSERT_EQ(::write(held, "data", 4), 4);
    // The type that counts is that of the link's target, here a character device and below a pipe.
    fs::create_symlink("/dev/null", dir / "device.txt");
    fs::create_symlink("fifo.txt", dir / "link-to-fifo.txt");

    for (const std::string name : {"folder.txt", "fifo.txt", "fed-fifo.txt", "device.txt", "link-to-fifo.txt"}) {
        for (const Access& a : Accesses()) {
            SCOPED_TRACE(name + " " + a.name);
            EXPECT_FALSE(a.run(dir / name));
            // Read straight after the access it belongs to, before another one can change it.
            EXPECT_EQ(LastFileFault(), FileFault::NotRegular);
        }
    }
    ::close(held);
    // A replace that renamed a new file over one of these names would leave a regular file in its
    // place.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_fifo(fedFifo));
    EXPECT_TRUE(fs::is_symlink(dir / "device.txt"));
    EXPECT_TRUE(Leftovers(dir.path()).empty());

    for (const Access& a : Accesses()) {
        SCOPED_TRACE(std::string("missing ") + a.name);
        const bool created = a.run(dir / "missing.txt");
        // Only a replace makes a missing file (the replace command does that).
        EXPECT_EQ(created, std::string(a.name) == "replace");
        if (!created) {
            EXPECT_EQ(LastFileFault(), FileFault::Missing);
        }
        // Takes away what replace made, so that append and patch meet a missing file too.
        fs::remove(dir / "missing.txt");
    }
    // A replace makes the file but not the folders above it.
    EXPECT_FALSE(ReplaceFileBytes(dir / "no/such/folder.txt", "x"));
    EXPECT_EQ(LastFileFault(), FileFault::Missing);
}

TEST_F(FileBytesTest, ReadsAndWritesOfRegularFiles) {
    const std::string path = dir.Write("list.txt", "0123456789");
    std::string s;
    ASSERT_TRUE(ReadFileBytes(path, s));
    EXPECT_EQ(s, "0123456789");
    unsigned char head[4];
    int n = 0;
    // The file has ten bytes and the limit is four, so n reports the four bytes read.
    ASSERT_TRUE(ReadFileHead(path, head, 4, n));
    EXPECT_EQ(n, 4);
    // Each patch is an offset and the bytes to put there: "ab" covers "12" at 1, "yz" covers "89"
    // at 8. The length stays ten.
    ASSERT_TRUE(PatchFileBytes(path, {{1, "ab"}, {8, "yz"}}));
    EXPECT_EQ(test::ReadAll(path), "0ab34567yz");
    ASSERT_TRUE(AppendFileBytes(path, "\r\nx"));
    EXPECT_EQ(test::ReadAll(path), "0ab34567yz\r\nx");
    // Appending nothing succeeds, and replacing with nothing leaves an empty file rather than no
    // file.
    ASSERT_TRUE(AppendFileBytes(path, ""));
    ASSERT_TRUE(ReplaceFileBytes(path, ""));
    EXPECT_EQ(test::ReadAll(path), "");
    EXPECT_EQ(LastFileFault(), FileFault::None);
}

// Root may open a 0444 file for writing, and a rename needs just a writable folder. The refusal
// therefore has to come from looking at the file's mode, not from the system's own checks.
TEST_F(FileBytesTest, ReadOnlyFilesAreRefusedAndLeftAlone) {
    const std::string path = dir.Write("list.txt", "keep me");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    for (const Access& a : Accesses()) {
        SCOPED_TRACE(a.name);
        const bool reads = std::string(a.name).starts_with("read");
        EXPECT_EQ(a.run(path), reads);
        if (!reads) {
            EXPECT_EQ(LastFileFault(), FileFault::Denied);
        }
    }
    EXPECT_EQ(test::ReadAll(path), "keep me");
    // The mask 07777 drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(Lstat(path).st_mode & 07777, 0444u);
    EXPECT_TRUE(Leftovers(dir.path()).empty());
}

TEST_F(FileBytesTest, LinksAreFollowedAndStay) {
    fs::create_directory(dir / "real");
    const std::string real = dir.Write("real/list.txt", "old");
    struct Case {
        std::string link, pointsTo;
    } cases[] = {
        {"relative.txt", "real/list.txt"},
        {"absolute.txt", real},
        {"chain.txt", "relative.txt"},
    };
    // The links build up over the rounds: chain.txt points to relative.txt from the first round,
    // which points to real/list.txt. All three end at the same file, so each round overwrites the
    // text of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fs::create_symlink(c.pointsTo, dir / c.link);
        ASSERT_TRUE(ReplaceFileBytes(dir / c.link, "new " + c.link));
        EXPECT_EQ(test::ReadAll(real), "new " + c.link);
        ASSERT_TRUE(AppendFileBytes(dir / c.link, "+"));
        // With relative.txt the text goes from "new relative.txt" to "new relative.txt+", and this
        // patch of byte 0 makes it "New relative.txt+".
        ASSERT_TRUE(PatchFileBytes(dir / c.link, {{0, "N"}}));
        std::string s;
        ASSERT_TRUE(ReadFileBytes(dir / c.link, s));
        EXPECT_EQ(s, "New " + c.link + "+");
        EXPECT_TRUE(fs::is_symlink(dir / c.link));
        // The link must still hold the text it was made with, relative or absolute, not a resolved
        // path.
        EXPECT_EQ(fs::read_symlink(dir / c.link), c.pointsTo);
    }
    // A link to a file not there yet: the replace makes that file.
    fs::create_symlink("real/later.txt", dir / "dangling.txt");
    ASSERT_TRUE(ReplaceFileBytes(dir / "dangling.txt", "made"));
    EXPECT_EQ(test::ReadAll(dir / "real/later.txt"), "made");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
    // A loop of links is refused.
    fs::create_symlink("loop-b.txt", dir / "loop-a.txt");
    fs::create_symlink("loop-a.txt", dir / "loop-b.txt");
    EXPECT_FALSE(ReplaceFileBytes(dir / "loop-a.txt", "x"));
    EXPECT_TRUE(Leftovers(dir.path()).empty());
    // The temporary file could lie beside the link or beside its target, so both folders are
    // checked.
    EXPECT_TRUE(Leftovers(dir / "real").empty());
}

TEST_F(FileBytesTest, ReplaceKeepsModeAndOwner) {
    const std::string path = dir / "list.txt";
    // A mode passed just at creation is cut by the umask: under 022, 0660 would become 0640. These
    // modes survive if the rewrite sets them on the new file. All of them let the owner write, so
    // the next round can refill the file.
    for (mode_t mode : {0600u, 0640u, 0604u, 0660u, 0755u}) {
        SCOPED_TRACE(mode);
        dir.Write("list.txt", "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(ReplaceFileBytes(path, "new"));
        EXPECT_EQ(test::ReadAll(path), "new");
        EXPECT_EQ(Lstat(path).st_mode & 07777, mode);
    }
    // A new file gets the user's default permissions.
    const mode_t mask = ::umask(022);
    // A new file asked for with 0666 under the mask 022 ends up as 0644. The old mask is put back
    // because it belongs to the whole process.
    ASSERT_TRUE(ReplaceFileBytes(dir / "fresh.txt", "x"));
    ::umask(mask);
    EXPECT_EQ(Lstat(dir / "fresh.txt").st_mode & 07777, 0644u);

    // Giving a file to another user needs root. The checks above have already run by this point.
    if (::geteuid() != 0) GTEST_SKIP() << "the owner part needs root";
    dir.Write("list.txt", "old");
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // Root makes the new content here, yet the file must still belong to nobody afterwards.
    ASSERT_TRUE(ReplaceFileBytes(path, "new"));
    EXPECT_EQ(Lstat(path).st_uid, kNobody);
    EXPECT_EQ(Lstat(path).st_gid, kNobody);
    EXPECT_EQ(Lstat(path).st_mode & 07777, 0600u);
}

// A replace also clears away abandoned temporaries of the same file. Their names are a dot, the
// file name, ".saving-" and six characters; a lock tells one in use from one left behind.
TEST_F(FileBytesTest, TemporariesOfKilledRewritesDoNotPileUp) {
    const std::string path = dir.Write("list.txt", "old");
    ASSERT_TRUE(ReplaceFileBytes(path, "new"));
    EXPECT_TRUE(Leftovers(dir.path()).empty());

    // What killed rewrites left, one still held by a rewrite at work, and
    // names that only look alike.
    dir.Write(".list.txt.saving-abc123", "half");
    dir.Write(".list.txt.saving-XYZ789", "half");
    const std::string busy = dir.Write(".list.txt.saving-busy00", "at work");
    // Seven characters after the dash instead of six, so it does not match the pattern.
    dir.Write(".list.txt.saving-toolong", "not ours");
    dir.Write(".other.txt.saving-abc123", "another list's");
    const int held = ::open(busy.c_str(), O_RDONLY);
    // flock belongs to the open file, not to the process, so this lock also stands against another
    // open of the same file made by this very process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(ReplaceFileBytes(path, "newer"));
    ::close(held);
    std::vector<std::string> left = Leftovers(dir.path());
    // A folder is listed in no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".list.txt.saving-busy00", ".list.txt.saving-toolong",
                                              ".other.txt.saving-abc123"}));
    // Closing the descriptor released the lock, so busy00 goes now, while the two look-alikes
    // stay.
    ASSERT_TRUE(ReplaceFileBytes(path, "newest"));  // no longer held
    EXPECT_EQ(Leftovers(dir.path()).size(), 2u);
    EXPECT_EQ(test::ReadAll(path), "newest");
}

TEST_F(FileBytesTest, AListWithSeveralNamesKeepsThemAll) {
    const std::string list = dir.Write("list.txt", std::string(5000, 'o'));
    fs::create_directory(dir / "other");
    ASSERT_EQ(::link(list.c_str(), (dir / "other/same.txt").c_str()), 0);
    const ino_t inode = Lstat(list).st_ino;
    for (const std::string& bytes : {std::string("shorter"), std::string(20000, 'l'), std::string()}) {
        SCOPED_TRACE(bytes.size());
        ASSERT_TRUE(ReplaceFileBytes(list, bytes));
        EXPECT_EQ(test::ReadAll(list), bytes);
        EXPECT_EQ(test::ReadAll(dir / "other/same.txt"), bytes);
        EXPECT_EQ(Lstat(list).st_ino, inode);
        EXPECT_EQ(Lstat(list).st_nlink, 2u);
    }
    // The other name is rewritten the same way.
    ASSERT_TRUE(ReplaceFileBytes(dir / "other/same.txt", "both"));
    EXPECT_EQ(test::ReadAll(list), "both");
    EXPECT_TRUE(Leftovers(dir.path()).empty());
    EXPECT_TRUE(Journals().empty());
}

TEST_F(FileBytesTest, ARewriteInPlaceCutShortIsUndoneByTheNextAccess) {
    const std::string list = dir.Write("list.txt", "x");
    ASSERT_EQ(::link(list.c_str(), (dir / "twin.txt").c_str()), 0);  // rewritten in place
    const std::string old = "a.txt\r\nb.txt\r\nc.txt", fresh = "new.txt\r\n";
    // The new lines written, the length not yet set: new lines followed by stale old ones.
    const std::string mixed = fresh + old.substr(fresh.size());
    fs::create_directories(state / "kalvoreth");
    ::chmod((state / "kalvoreth").c_str(), 0700);
    const std::string journal = JournalOf(list);
    const std::string key = fs::path(journal).stem().string().substr(8);
    auto cutShort = [&](const std::string& contents = "") {
        dir.Write("list.txt", contents.empty() ? mixed : contents);
        test::TempDir scratch;
        const std::string made = scratch.Write("j", journal::Encode({list, key, old, fresh}));
        fs::copy_file(made, journal, fs::copy_options::overwrite_existing);
    };
    struct Case {
        const char* name;
        std::function<bool()> access;
        std::string after;
    } cases[] = {
        {"read", [&] { std::string s; return ReadFileBytes(list, s) && s == old; }, old},
        {"read by the other name", [&] { std::string s; return ReadFileBytes(dir / "twin.txt", s) && s == old; }, old},
        {"replace", [&] { return ReplaceFileBytes(list, "d.txt"); }, "d.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cutShort();
        EXPECT_TRUE(c.access());
        EXPECT_EQ(test::ReadAll(list), c.after);
        EXPECT_TRUE(Journals().empty());
    }
    // A journal held by a rewrite at work is left to it, and no second
    // rewrite in place of that file starts meanwhile.
    cutShort();
    const int held = ::open(journal.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::string s;
    EXPECT_TRUE(ReadFileBytes(list, s));
    EXPECT_EQ(s, mixed);
    EXPECT_FALSE(ReplaceFileBytes(list, "e.txt"));
    EXPECT_EQ(test::ReadAll(list), mixed);
    ::close(held);
    EXPECT_TRUE(ReadFileBytes(list, s));
    EXPECT_EQ(s, old);
    // Cut short at any point of the write: the old list comes back. Done but
    // for the journal: the new one stays.
    for (const std::string& contents : {fresh.substr(0, 1) + old.substr(1), old.substr(0, 12), old, fresh}) {
        SCOPED_TRACE(contents);
        cutShort(contents);
        EXPECT_TRUE(ReadFileBytes(list, s));
        EXPECT_EQ(s, contents == fresh ? fresh : old);
        EXPECT_TRUE(Journals().empty());
    }
    // A list changed since (saved by an editor), or another file under that
    // number: no rewrite of ours made it so; it stays as it is.
    for (const std::string& contents : {std::string("edited.txt"), old + "\r\nd.txt", "X" + old.substr(1)}) {
        SCOPED_TRACE(contents);
        cutShort(contents);
        EXPECT_TRUE(ReadFileBytes(list, s));
        EXPECT_EQ(s, contents);
        EXPECT_TRUE(Journals().empty());
    }
    // A journal that does not read back whole is no journal: the list stays.
    dir.Write("list.txt", "kept");
    std::string cut = journal::Encode({list, "0-0", old, fresh});
    cut.resize(cut.size() - 3);
    { std::ofstream(journal, std::ios::binary) << cut; }
    EXPECT_TRUE(ReadFileBytes(list, s));
    EXPECT_EQ(s, "kept");
    EXPECT_TRUE(Journals().empty());
}

// The old list is kept only in a folder that is the user's own: never through
// a link, in a folder others may write, or in another user's folder. Without
// one, a rewrite in place is refused and the list stays as it was.
TEST_F(FileBytesTest, TheOldListIsKeptOnlyInAFolderOfTheUsersOwn) {
    const std::string list = dir.Write("list.txt", "old");
    ASSERT_EQ(::link(list.c_str(), (dir / "twin.txt").c_str()), 0);  // rewritten in place
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::create_directory(state / "elsewhere");
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a link", [&] { fs::create_directory_symlink(state / "elsewhere", state / "kalvoreth"); }},
        {"writable by the group",
         [&] {
             fs::create_directory(state / "kalvoreth");
             ::chmod((state / "kalvoreth").c_str(), 0770);
         }},
        {"another user's",
         [&] {
             fs::create_directory(state / "kalvoreth");
             ::chmod((state / "kalvoreth").c_str(), 0700);
             (void)::chown((state / "kalvoreth").c_str(), kNobody, kNobody);  // as root only: see below
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(state / "kalvoreth");
        c.make();
        if (::geteuid() != 0 && std::string(c.name) == "another user's") continue;
        EXPECT_FALSE(ReplaceFileBytes(list, "new"));
        EXPECT_EQ(test::ReadAll(list), "old");
        EXPECT_TRUE(fs::is_empty(state / "elsewhere"));
        EXPECT_TRUE(fs::is_symlink(state / "kalvoreth") || fs::is_empty(state / "kalvoreth"));
    }
    // The user's own folder, made when missing, with no access for others.
    fs::remove_all(state / "kalvoreth");
    EXPECT_TRUE(ReplaceFileBytes(list, "new"));
    EXPECT_EQ(test::ReadAll(dir / "twin.txt"), "new");
    EXPECT_EQ(Lstat(state / "kalvoreth").st_mode & 07777, 0700u);
    if (!savedRuntime.empty()) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

// Runs `check` in a child process as user nobody; its exit status, 100 when
// the child could not become nobody.
int AsNobody(const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups go first and the user id last, since a process that has given up root may no
        // longer change its groups. All three ids are set, so the child cannot switch back.
        // Without root the check simply runs as the current user.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                                 ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 200 means the child was ended by a signal. It cannot be mistaken for 100 or for a sum of the
    // failure bits, which is at most 63.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(FileBytesTest, AsAnotherUser) {
    // dir: nobody's folder, not writable; mine.txt: nobody's, writable;
    // readonly.txt: nobody's, 0444; roots.txt: root's, 0644.
    const std::string mine = dir.Write("mine.txt", "-a.txt\r\nb.txt");
    const std::string readOnly = dir.Write("readonly.txt", "keep");
    const std::string roots = dir.Write("roots.txt", "keep");
    // open/: nobody's folder, writable; shared.txt: root's, writable for all.
    const std::string shared = dir.Write("open/shared.txt", "old");
    ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
    const ino_t sharedInode = Lstat(shared).st_ino;
    if (::geteuid() == 0) {
        for (const std::string& p : {dir.path(), mine, readOnly, dir / "open"})
            ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(mine.c_str(), 0640), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    const ino_t inode = Lstat(mine).st_ino;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(state.path().c_str(), kNobody, kNobody), 0);
    }

    const int status = AsNobody([&] {
        int failed = 0;
        // No temporary file can be made here: the rewrite goes in place.
        if (!ReplaceFileBytes(mine, std::string(100000, 'x'))) failed |= 1;
        if (!ReplaceFileBytes(mine, "a.txt\r\nb.txt")) failed |= 1;
        if (!AppendFileBytes(mine, "\r\nc.txt")) failed |= 2;
        if (ReplaceFileBytes(readOnly, "x") || LastFileFault() != FileFault::Denied) failed |= 4;
        if (root && (ReplaceFileBytes(roots, "x") || LastFileFault() != FileFault::Denied)) failed |= 8;
        if (ReplaceFileBytes(dir / "new.txt", "x") || LastFileFault() != FileFault::Denied) failed |= 16;
        // The owner cannot be kept on a new file: the rewrite goes in place.
        if (!ReplaceFileBytes(shared, "new")) failed |= 32;
        return failed;
    });
    ::chmod(dir.path().c_str(), 0700);
    if (status == 100) GTEST_SKIP() << "cannot become user nobody here";
    EXPECT_EQ(status, 0) << "1: replace, 2: append, 4: read-only file, 8: root's file, 16: new file, 32: shared file";
    EXPECT_EQ(test::ReadAll(shared), "new");
    EXPECT_EQ(Lstat(shared).st_ino, sharedInode);
    EXPECT_EQ(Lstat(shared).st_uid, root ? 0u : ::geteuid());
    EXPECT_EQ(Lstat(shared).st_mode & 07777, 0666u);
    EXPECT_TRUE(Leftovers(dir / "open").empty());
    EXPECT_EQ(test::ReadAll(mine), "a.txt\r\nb.txt\r\nc.txt");
    EXPECT_EQ(Lstat(mine).st_ino, inode);
    EXPECT_EQ(Lstat(mine).st_mode & 07777, 0640u);
    EXPECT_EQ(test::ReadAll(readOnly), "keep");
    EXPECT_EQ(test::ReadAll(roots), "keep");
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
    EXPECT_TRUE(Leftovers(dir.path()).empty());
}

}  // namespace
}  // namespace kal
