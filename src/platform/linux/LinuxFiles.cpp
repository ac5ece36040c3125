// The file operations that stand in for the shell's copy and delete calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "LinuxPlatform.h"

namespace kal {
namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CopyBytes(int in, int out) {
    char buf[65536];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (!WriteAll(out, buf, static_cast<std::size_t>(n))) {
            return false;
        }
    }
}

}  // namespace

bool LinuxPlatform::FileExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

Platform::CopyResult LinuxPlatform::CopyFileNoOverwrite(const std::string& from,
                                                        const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return CopyResult::Failed;
    }
    struct stat st{};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return CopyResult::Failed;
    }
    // O_EXCL makes "the target exists" and "we create it" one atomic step
    // (a dangling link at the target counts as existing, too).
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int err = errno;
        close(in);
        return err == EEXIST ? CopyResult::TargetExists : CopyResult::Failed;
    }
    const bool copied = CopyBytes(in, out);
    close(in);
    const bool closed = close(out) == 0;
    if (!copied || !closed) {
        unlink(to.c_str());  // never leave a partial copy behind
        return CopyResult::Failed;
    }
    return CopyResult::Ok;
}

Platform::DeleteResult LinuxPlatform::DeleteFile(const std::string& path) {
    if (unlink(path.c_str()) == 0) {
        return DeleteResult::Ok;
    }
    return errno == ENOENT ? DeleteResult::NotFound : DeleteResult::Failed;
}

}  // namespace kal
