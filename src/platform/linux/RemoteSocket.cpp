#include "RemoteSocket.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "InstanceLock.h"

namespace kal::remote_socket {
namespace {

std::int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool Address(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred && cred.uid == geteuid();
}

// Waits until `fd` is ready for `events`, at most until `deadlineMs`.
bool WaitFor(int fd, short events, std::int64_t deadlineMs) {
    for (;;) {
        const std::int64_t left = deadlineMs - NowMs();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int rc = poll(&p, 1, static_cast<int>(left));
        if (rc > 0) return true;
        if (rc < 0 && errno != EINTR) return false;
    }
}

}  // namespace

std::string PathFor(const std::string& lockName) {
    const std::string dir = instance_lock::Folder();
    if (dir.empty()) return {};
    // A hash keeps the name short: a socket address holds about a hundred bytes.
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(lockName.data()),
                                                lockName.size());
    std::string path = dir + "/kalvoreth-" + std::string(digest, 32) + ".sock";
    g_free(digest);
    sockaddr_un addr{};
    return Address(path, addr) ? path : std::string();
}

int Listen(const std::string& path) {
    sockaddr_un addr{};
    if (!Address(path, addr)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Only a socket is ever removed: anything else of that name stays, and we listen not.
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void StopListening(int fd, const std::string& path) {
    if (fd < 0) return;
    // The instance lock is still ours: no other copy can have made a socket there.
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
    close(fd);
}

int Accept(int listenFd, bool& sameUser) {
    for (;;) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            sameUser = PeerIsUs(fd);
            return fd;
        }
        if (errno != EINTR && errno != ECONNABORTED) return -1;
    }
}

int ReadSome(int fd, std::string& buffer) {
    char chunk[512];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            if (buffer.size() > kMaxMessage) return -1;
            continue;
        }
        if (n == 0) return 1;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

void WriteAndClose(int fd, const std::string& bytes) {
    // A reply is small and the socket's buffer empty: it goes at once, or the
    // caller has gone; a full buffer is not waited for.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    close(fd);
}

Exchange Send(const std::string& path, const std::string& request, std::string& reply, int connectMs, int replyMs) {
    sockaddr_un addr{};
    if (!Address(path, addr)) return Exchange::NotRunning;
    const std::int64_t connectUntil = NowMs() + connectMs;
    int fd = -1;
    for (;;) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return Exchange::NotRunning;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        const int err = errno;
        close(fd);
        fd = -1;
        if (err == EACCES || err == EPERM) return Exchange::Refused;
        // Not there yet, or not listening yet: a copy that has just taken its lock.
        if (NowMs() >= connectUntil) return Exchange::NotRunning;
        usleep(50 * 1000);
    }
    if (!PeerIsUs(fd)) {
        close(fd);
        return Exchange::Refused;
    }
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::int64_t replyUntil = NowMs() + replyMs;
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, replyUntil)) break;
        } else {
            break;
        }
    }
    if (sent < request.size()) {
        close(fd);
        return Exchange::NoAnswer;
    }
    shutdown(fd, SHUT_WR);
    reply.clear();
    for (;;) {
        const int rc = ReadSome(fd, reply);
        if (rc == 1) break;
        if (rc < 0 || !WaitFor(fd, POLLIN, replyUntil)) {
            close(fd);
            return Exchange::NoAnswer;
        }
    }
    close(fd);
    return Exchange::Done;
}

}  // namespace kal::remote_socket
