// File access on POSIX systems.
#include "FileBytes.h"
#include "RewriteJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

namespace kal {

namespace {

thread_local FileFault t_fault = FileFault::None;

FileFault FaultOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileFault::Missing;
    case EISDIR:
    case ENXIO:  // a pipe opened for writing with no reader
    case ENODEV:
        return FileFault::NotRegular;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return FileFault::Denied;
    case ENOSPC:
    case EDQUOT:
        return FileFault::NoSpace;
    default:
        return FileFault::Failed;
    }
}

bool Fail(FileFault fault) {
    t_fault = fault;
    return false;
}
bool FailWith(int error) { return Fail(FaultOf(error)); }
bool Succeed() {
    t_fault = FileFault::None;
    return true;
}

// A file descriptor, closed at the end of its scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; false when the close reported an error (a delayed write error).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// No write permission for anyone: the user marked the file read-only. That
// holds for root too, as the read-only attribute does on Windows.
bool MarkedReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Opens `path` only when it is a regular file. O_NONBLOCK keeps a pipe from
// blocking the open; a regular file is not affected by it.
Fd OpenRegular(const std::string& path, int flags, struct stat& st) {
    Fd fd(::open(path.c_str(), flags | kOpenFlags));
    if (!fd.valid()) {
        FailWith(errno);
        return fd;
    }
    if (::fstat(fd.get(), &st) != 0) {
        FailWith(errno);
        return Fd();
    }
    if (!S_ISREG(st.st_mode)) {
        Fail(FileFault::NotRegular);
        return Fd();
    }
    return fd;
}

bool ReadAll(int fd, std::string& out, std::size_t hint) {
    std::string data;
    data.reserve(hint);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailWith(errno);
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    out = std::move(data);
    return true;
}

bool WriteAt(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Reserves the disk space for [offset, offset + size) without changing the
// file's length, so that a full disk shows before anything is written.
// False (errno set) only when the disk is full; systems that cannot reserve
// simply write later.
bool Reserve(int fd, off_t offset, std::size_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
    if (size == 0) return true;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, static_cast<off_t>(size)) == 0) return true;
    return errno != ENOSPC && errno != EDQUOT;
#else
    (void)fd;
    (void)offset;
    (void)size;
    return true;
#endif
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link); a missing end is where a new file will be made.
bool FollowLinks(const std::string& path, std::string& target) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return FailWith(errno);
            target = current;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = current;
            return true;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = 0;
        while ((n = ::readlink(current.c_str(), link.data(), link.size())) >= 0 &&
               static_cast<std::size_t>(n) == link.size())
            link.resize(link.size() * 2);
        if (n < 0) return FailWith(errno);
        link.resize(static_cast<std::size_t>(n));
        if (link.empty()) return Fail(FileFault::Missing);
        if (link[0] != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos) link.insert(0, current, 0, slash + 1);
        }
        current = link;
    }
    return Fail(FileFault::Failed);  // a loop of links
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files of a replace: "." + name + ".saving-" + six characters.
constexpr const char* kTempMark = ".saving-";
constexpr std::size_t kTempUnique = 6;

std::string TempPrefix(const std::string& name) { return "." + name + kTempMark; }

// Removes what killed replaces of `name` left in `folder`. A replace holds a
// lock on its temporary file while it lives; a file nobody holds is a leftover.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = TempPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (length != prefix.size() + kTempUnique || std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0)
            continue;
        Fd fd(::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | kOpenFlags));
        struct stat held {}, named {};
        if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a replace at work, or no locks here
        // Still the same file under that name (not renamed into place meanwhile)?
        if (::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Makes a temporary file of a new name beside the target, locked for as long
// as it is open. Its permissions start as `mode` (less the umask).
Fd MakeTemp(const std::string& folder, const std::string& name, mode_t mode, std::string& tempPath) {
    static std::atomic<std::uint64_t> counter{0};
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937_64 random(std::random_device{}() ^
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string unique(kTempUnique, 'x');
        for (char& c : unique) c = kChars[random() % (sizeof kChars - 1)];
        std::string path = folder;
        path += '/';
        path += TempPrefix(name);
        path += unique;
        Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            return fd;
        }
        // Another replace's clean-up may have taken the file between its
        // creation and the lock: then it has no name any more; take another.
        struct stat st {};
        const bool locked = ::flock(fd.get(), LOCK_EX) == 0;
        if (locked && (::fstat(fd.get(), &st) != 0 || st.st_nlink == 0)) continue;
        tempPath = path;
        return fd;
    }
    errno = EEXIST;
    return Fd();
}

void SyncFolder(const std::string& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());  // some file systems cannot; the rename stands anyway
}

// ---- rewrites in place, with their journal ----

// A folder of the user's own that only the user may change: a real folder
// (not a link), owned by the user, writable by nobody else.
bool IsOwnFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes the folders of `path` that are missing (mode 0700).
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

// Where the journals of rewrites in place are kept: the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state), else the runtime folder, each only
// when it is the user's own. Empty when there is none; `make` creates it.
std::string JournalFolder(bool make) {
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return value && value[0] == '/' ? std::string(value) : std::string();
    };
    std::string state = env("XDG_STATE_HOME");
    if (state.empty() && !env("HOME").empty()) state = env("HOME") + "/.local/state";
    for (const std::string& base : {state, env("XDG_RUNTIME_DIR")}) {
        if (base.empty()) continue;
        const std::string folder = base + "/kalvoreth";
        if (make && !IsOwnFolder(folder)) MakeFolders(folder);
        if (IsOwnFolder(folder)) return folder;
    }
    return {};
}

std::string JournalKey(const struct stat& st) {
    return std::to_string(static_cast<std::uint64_t>(st.st_dev)) + "-" + std::to_string(static_cast<std::uint64_t>(st.st_ino));
}

// Writes all of `bytes` as the file's contents, in place: the space first, so
// that a full disk stops it before anything changed, then the bytes, then the
// length, then the flush.
bool WriteContents(int fd, const std::string& bytes) {
    return Reserve(fd, 0, bytes.size()) && WriteAt(fd, bytes.data(), bytes.size(), 0) &&
           ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

enum class Recovery { None, Done, Busy, Failed };

// Puts back the old contents of the file `fd` is open on (for reading and
// writing) when a journal of an unfinished rewrite of it is there, and removes
// the journal. Busy: a rewrite of it is at work right now.
Recovery RecoverFrom(const std::string& folder, int fd, const struct stat& st) {
    const std::string name = journal::FileName(JournalKey(st));
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!dir.valid()) return Recovery::None;
    Fd j(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags));
    if (!j.valid()) return errno == ENOENT ? Recovery::None : Recovery::Failed;
    if (::flock(j.get(), LOCK_EX | LOCK_NB) != 0) return Recovery::Busy;
    struct stat held {}, named {};
    if (::fstat(j.get(), &held) != 0 || !S_ISREG(held.st_mode)) return Recovery::Failed;
    // Still under that name (not removed by the rewrite that just ended)?
    if (::fstatat(dir.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != held.st_ino)
        return Recovery::None;
    std::string bytes;
    journal::Entry entry;
    if (ReadAll(j.get(), bytes, static_cast<std::size_t>(held.st_size)) && journal::Decode(bytes, entry) &&
        entry.key == JournalKey(st)) {
        std::string now;
        if (::lseek(fd, 0, SEEK_SET) != 0 || !ReadAll(fd, now, entry.old.size())) return Recovery::Failed;
        // A file the rewrite left part done gets the old contents back; one it
        // finished stays so, and one changed since (or another file of that
        // number) is left alone.
        if (now != entry.old && now != entry.fresh && journal::InRewrite(entry, now) && !WriteContents(fd, entry.old))
            return Recovery::Failed;
    }
    // A journal that does not read back is none of ours to act on: only a
    // complete one ever gets its name.
    ::unlinkat(dir.get(), name.c_str(), 0);
    ::fsync(dir.get());
    return Recovery::Done;
}

// The recovery for a file known by its path (on a read of it).
void RecoverPath(const std::string& path, const struct stat& st) {
    const std::string folder = JournalFolder(false);
    if (folder.empty()) return;
    struct stat j {};
    if (::fstatat(AT_FDCWD, (folder + "/" + journal::FileName(JournalKey(st))).c_str(), &j, AT_SYMLINK_NOFOLLOW) != 0)
        return;  // the usual case: nothing was cut short
    struct stat again {};
    Fd fd(::open(path.c_str(), O_RDWR | kOpenFlags));
    if (fd.valid() && ::fstat(fd.get(), &again) == 0 && again.st_ino == st.st_ino && again.st_dev == st.st_dev)
        RecoverFrom(folder, fd.get(), again);
}

// Rewrites the open file in place: where no file can be made beside it, or it
// has other names that a new file would leave behind. The old contents are
// first kept in a journal; a failed write puts them back at once, a killed
// one is put back by the next read or rewrite.
bool RewriteInPlace(Fd& fd, const std::string& target, const std::string& bytes) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return FailWith(errno);
    const std::string folder = JournalFolder(true);
    if (folder.empty()) return Fail(FileFault::Failed);  // no safe place for the old contents
    const Recovery earlier = RecoverFrom(folder, fd.get(), st);
    if (earlier == Recovery::Busy || earlier == Recovery::Failed) return Fail(FileFault::Failed);
    journal::Entry entry{target, JournalKey(st), {}, bytes};
    if (::lseek(fd.get(), 0, SEEK_SET) != 0 || !ReadAll(fd.get(), entry.old, static_cast<std::size_t>(st.st_size)))
        return false;
    if (entry.old == bytes) {
        if (!fd.Close()) return FailWith(errno);
        return Succeed();
    }

    // The journal: written whole under a name of its own, flushed, then given
    // its name (a link, which fails when a journal of that name is there), and
    // locked for as long as the rewrite lasts.
    const std::string name = journal::FileName(entry.key);
    RemoveLeftovers(folder, name);
    std::string tempPath;
    Fd j = MakeTemp(folder, name, 0600, tempPath);
    if (!j.valid()) return FailWith(errno);
    const std::string record = journal::Encode(entry);
    const std::string journalPath = folder + "/" + name;
    const bool kept = WriteAt(j.get(), record.data(), record.size(), 0) && ::fsync(j.get()) == 0 &&
                      ::link(tempPath.c_str(), journalPath.c_str()) == 0;
    const int keptError = errno;
    ::unlink(tempPath.c_str());
    if (!kept) return keptError == EEXIST ? Fail(FileFault::Failed) : FailWith(keptError);
    SyncFolder(folder);

    bool ok = WriteContents(fd.get(), bytes);
    int error = errno;
    if (!ok && !WriteContents(fd.get(), entry.old)) {
        // The old contents could not be put back now: the journal stays for the next time.
        return FailWith(error);
    }
    ok = ok && fd.Close();
    if (!ok) error = errno;
    ::unlink(journalPath.c_str());
    SyncFolder(folder);
    return ok ? Succeed() : FailWith(error);
}

}  // namespace

FileFault LastFileFault() { return t_fault; }

bool ReadFileBytes(const std::string& path, std::string& out) {
    struct stat st {};
    Fd fd = OpenRegular(path, O_RDONLY, st);
    if (!fd.valid()) return false;
    RecoverPath(path, st);  // a rewrite in place that was cut short is undone first
    if (!ReadAll(fd.get(), out, static_cast<std::size_t>(st.st_size))) return false;
    return Succeed();
}

bool ReadFileHead(const std::string& path, unsigned char* buf, int size, int& length) {
    struct stat st {};
    Fd fd = OpenRegular(path, O_RDONLY, st);
    if (!fd.valid()) return false;
    int got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd.get(), buf + got, static_cast<std::size_t>(size - got));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailWith(errno);
        }
        got += static_cast<int>(n);
    }
    length = got;
    return Succeed();
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes) {
    std::string target;
    if (!FollowLinks(path, target)) return false;

    // The file as it is: it must be a regular file the user may write.
    struct stat st {};
    Fd current(::open(target.c_str(), O_RDWR | kOpenFlags));
    if (!current.valid() && errno == EACCES) current = Fd(::open(target.c_str(), O_WRONLY | kOpenFlags));
    const bool exists = current.valid();
    if (!exists && errno != ENOENT) return FailWith(errno);
    if (exists) {
        if (::fstat(current.get(), &st) != 0) return FailWith(errno);
        if (!S_ISREG(st.st_mode)) return Fail(FileFault::NotRegular);
        if (MarkedReadOnly(st)) return Fail(FileFault::Denied);
    }
    if (exists) {
        // What a rewrite in place cut short is undone before anything else.
        const std::string journals = JournalFolder(false);
        if (!journals.empty() && RecoverFrom(journals, current.get(), st) == Recovery::Busy) return Fail(FileFault::Failed);
    }
    auto inPlace = [&]() { return RewriteInPlace(current, target, bytes); };
    // A file with more names than this one is rewritten where it is, so that
    // every name keeps showing the same list.
    if (exists && st.st_nlink > 1) return inPlace();

    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    RemoveLeftovers(folder, name);
    std::string tempPath;
    // An existing file's contents are never readable by more users than the
    // file's own permissions allow, not even for the moment of the write.
    Fd temp = MakeTemp(folder, name, exists ? 0600 : 0666, tempPath);
    if (!temp.valid()) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM)) return inPlace();
        return FailWith(error);
    }

    bool ownerKept = true;
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        ownerKept = ::fchown(temp.get(), st.st_uid, st.st_gid) == 0;
    if (!ownerKept) {
        // A new owner would change who may use the file: rewrite it in place.
        ::unlink(tempPath.c_str());
        return inPlace();
    }
    bool ok = WriteAt(temp.get(), bytes.data(), bytes.size(), 0);
    if (ok && exists) ok = ::fchmod(temp.get(), st.st_mode & 07777) == 0;
    ok = ok && ::fsync(temp.get()) == 0;
    bool renamed = false;
    if (ok) renamed = ok = ::rename(tempPath.c_str(), target.c_str()) == 0;
    const int error = errno;
    if (!ok) {
        ::unlink(tempPath.c_str());
        // Allowed to make files in the folder but not to replace this one
        // (a folder with the sticky bit): write it in place.
        if (exists && !renamed && (error == EPERM || error == EACCES)) return inPlace();
        return FailWith(error);
    }
    SyncFolder(folder);
    return Succeed();
}

bool AppendFileBytes(const std::string& path, const std::string& bytes) {
    struct stat st {};
    Fd fd = OpenRegular(path, O_WRONLY, st);
    if (!fd.valid()) return false;
    if (MarkedReadOnly(st)) return Fail(FileFault::Denied);
    if (!Reserve(fd.get(), st.st_size, bytes.size())) return FailWith(errno);
    if (WriteAt(fd.get(), bytes.data(), bytes.size(), st.st_size) && ::fsync(fd.get()) == 0 && fd.Close())
        return Succeed();
    const int error = errno;
    if (fd.valid()) ::ftruncate(fd.get(), st.st_size);  // all of it or none
    return FailWith(error);
}

bool PatchFileBytes(const std::string& path, const std::vector<FilePatch>& patches) {
    struct stat st {};
    Fd fd = OpenRegular(path, O_WRONLY, st);
    if (!fd.valid()) return false;
    if (MarkedReadOnly(st)) return Fail(FileFault::Denied);
    for (const FilePatch& p : patches) {
        if (p.offset < 0) return Fail(FileFault::Failed);
        if (!WriteAt(fd.get(), p.bytes.data(), p.bytes.size(), static_cast<off_t>(p.offset))) return FailWith(errno);
    }
    if (!fd.Close()) return FailWith(errno);
    return Succeed();
}

}  // namespace kal
