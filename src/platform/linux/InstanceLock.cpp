#include "InstanceLock.h"

#include <fcntl.h>
#include <glib.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>

namespace kal::instance_lock {
namespace {

constexpr std::size_t kMaxFileName = 200;

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    // No usable $HOME: the one the user database names.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    struct passwd entry{};
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

// Opens `place` as a folder when it is private: a real folder, not a link,
// owned by us, with mode 0700. A folder of our own that nobody else can write
// to is tightened to 0700; one that others could write to is never used, as
// they may have left files in it. -1 when it is not private.
int OpenPrivateFolder(const Place& place) {
    const std::string& dir = place.path;
    if (dir.empty() || dir[0] != '/') {
        return -1;
    }
    if (place.ours) {
        const std::size_t cut = dir.find_last_of('/');
        if (cut > 0) {
            g_mkdir_with_parents(dir.substr(0, cut).c_str(), 0700);
        }
        mkdir(dir.c_str(), 0700);  // it may be there already: checked below either way
    }
    struct stat named{};
    if (lstat(dir.c_str(), &named) != 0 || !S_ISDIR(named.st_mode)) {
        return -1;
    }
    // The folder we check is the folder we use: opened without following a
    // link, and checked through the open descriptor.
    Fd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st{};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_dev != named.st_dev || st.st_ino != named.st_ino || st.st_uid != geteuid()) {
        return -1;
    }
    if ((st.st_mode & 0777) != 0700) {
        const bool othersCouldWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (!place.ours || othersCouldWrite || fchmod(fd.get(), 0700) != 0) {
            return -1;
        }
    }
    return fd.release();
}

}  // namespace

std::string FileNameFor(const std::string& name) {
    // "kalvoreth-" + name with '/', '%' and NUL percent-encoded: distinct names
    // give distinct files. Too long a name becomes a hash under another
    // prefix, so the two forms never meet.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "kalvoreth-";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '/' || c == '%' || c == '\0') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    out += ".lock";
    if (out.size() <= kMaxFileName) {
        return out;
    }
    gchar* digest = g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(name.data()), name.size());
    std::string hashed = std::string("kalvoreth=") + digest + ".lock";
    g_free(digest);
    return hashed;
}

std::vector<Place> DefaultPlaces() {
    std::vector<Place> places;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0') {
        places.push_back({runtime, false});
    }
    // /tmp is everybody's: another user may have taken this name first.
    places.push_back({"/tmp/kalvoreth-" + std::to_string(geteuid()), true});
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        cache = xdg;
    } else if (const std::string home = HomeFolder(); !home.empty()) {
        cache = home + "/.cache";
    }
    if (!cache.empty()) {
        places.push_back({cache + "/kalvoreth", true});
    }
    return places;
}

std::string Folder(const std::vector<Place>& places) {
    for (const Place& place : places) {
        if (const Fd fd(OpenPrivateFolder(place)); fd.get() >= 0) {
            return place.path;
        }
    }
    return {};
}

std::string Folder() { return Folder(DefaultPlaces()); }

Outcome Acquire(const std::string& name, const std::vector<Place>& places) {
    // flock() locks belong to an open file: a second open in this process
    // would conflict with our own lock, so remember what we already hold.
    static std::mutex mutex;
    static std::set<std::string> held;
    const std::lock_guard guard(mutex);
    if (held.count(name) != 0) {
        return Outcome::Acquired;
    }
    int dirFd = -1;
    for (const Place& place : places) {
        if ((dirFd = OpenPrivateFolder(place)) >= 0) {
            break;
        }
    }
    const Fd dir(dirFd);
    if (dir.get() < 0) {
        return Outcome::Unavailable;
    }
    Fd fd(openat(dir.get(), FileNameFor(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat st{};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        return Outcome::Unavailable;
    }
    int rc;
    do {
        rc = flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        return errno == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
    }
    held.insert(name);
    fd.release();  // stays open on purpose: it is the lock
    return Outcome::Acquired;
}

Outcome Acquire(const std::string& name) { return Acquire(name, DefaultPlaces()); }

}  // namespace kal::instance_lock
