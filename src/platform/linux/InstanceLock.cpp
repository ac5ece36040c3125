#include "InstanceLock.h"

#include <fcntl.h>
#include <glib.h>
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

// A folder we may keep a lock in: a real directory (not a link), owned by
// us, that nobody else can write to.
bool IsPrivateFolder(const std::string& dir) {
    struct stat st{};
    if (dir.empty() || dir[0] != '/' || lstat(dir.c_str(), &st) != 0) {
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return false;
    }
    return access(dir.c_str(), W_OK | X_OK) == 0;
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

std::string Folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = runtime;
        if (IsPrivateFolder(dir)) {
            return dir;
        }
    }
    const std::string dir = "/tmp/kalvoreth-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    // An existing folder of that name may belong to someone else: refuse it.
    return IsPrivateFolder(dir) ? dir : std::string();
}

Outcome Acquire(const std::string& name) {
    // flock() locks belong to an open file: a second open in this process
    // would conflict with our own lock, so remember what we already hold.
    static std::mutex mutex;
    static std::set<std::string> held;
    const std::lock_guard guard(mutex);
    if (held.count(name) != 0) {
        return Outcome::Acquired;
    }
    const std::string dir = Folder();
    if (dir.empty()) {
        return Outcome::Unavailable;
    }
    const std::string path = dir + "/" + FileNameFor(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return Outcome::Unavailable;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Outcome::HeldElsewhere : Outcome::Unavailable;
    }
    held.insert(name);
    return Outcome::Acquired;  // fd stays open on purpose: it is the lock
}

}  // namespace kal::instance_lock
