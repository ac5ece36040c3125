// Processes from /proc.
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "LinuxPlatform.h"
#include "ProcFs.h"

namespace kal {
namespace procfs {

std::string ExePath(const std::string& link) {
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = readlink(link.c_str(), buf.data(), buf.size());
        if (n < 0) {
            return {};
        }
        // readlink adds no terminator and cuts a long target without an error, so only a result
        // shorter than the buffer is known to be whole: with 256 bytes, 255 is accepted, while 256
        // goes round again with 512.
        if (static_cast<std::size_t>(n) < buf.size()) {
            std::string path(buf.data(), static_cast<std::size_t>(n));
            constexpr std::string_view kDeleted = " (deleted)";
            // The strict comparison means stripping the mark cannot leave an empty path, which
            // callers take as unreadable.
            if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) {
                path.resize(path.size() - kDeleted.size());
            }
            return path;
        }
        buf.resize(buf.size() * 2);  // possibly truncated: try again larger
    }
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    // "/usr/bin/xterm" gives "xterm"; a path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace procfs

namespace {

bool IsPid(const char* name) {
    // Without this check an empty name would pass, since the loop below would find nothing to
    // reject.
    if (*name == '\0') {
        return false;
    }
    for (const char* p = name; *p != '\0'; ++p) {
        // The cast matters because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<Platform::ProcessInfo> LinuxPlatform::Processes() {
    std::vector<ProcessInfo> result;
    DIR* dir = opendir("/proc");
    if (dir == nullptr) {
        return result;
    }
    while (const dirent* entry = readdir(dir)) {
        // /proc also holds entries such as "self" and "meminfo"; only all-digit names are process
        // directories, which also lets strtol below consume the whole name.
        if (!IsPid(entry->d_name)) {
            continue;
        }
        const std::string exe =
            procfs::ExePath(std::string("/proc/") + entry->d_name + "/exe");
        if (exe.empty()) {
            continue;  // kernel threads, other users' processes, processes gone
        }
        result.push_back({static_cast<int>(std::strtol(entry->d_name, nullptr, 10)), procfs::BaseName(exe)});
    }
    closedir(dir);
    return result;
}

std::string LinuxPlatform::ProcessExeName(int pid) {
    if (pid <= 0) {
        return {};
    }
    const std::string exe = procfs::ExePath("/proc/" + std::to_string(pid) + "/exe");
    return exe.empty() ? std::string() : procfs::BaseName(exe);
}

}  // namespace kal
