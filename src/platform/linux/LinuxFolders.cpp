// The desktop and autostart folders, after the XDG conventions, and the real
// path of a file.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "LinuxPlatform.h"
#include "XdgDirs.h"

namespace kal {
namespace xdg {
namespace {

std::string Trim(const std::string& s) {
    // The \r is there for files with CRLF line ends, since getline removes only the \n.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string WithoutTrailingSlashes(std::string path) {
    // Stops at one character so that the root "/" survives; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// mkdir -p; the folders it makes get `mode`.
void MakeFolders(const std::string& path, mode_t mode) {
    // Starts at 1 to skip the root: "/a/b" makes "/a", then "/a/b". Folders that exist keep their
    // mode, and any other error ends the walk without a report.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const std::string part = path.substr(0, pos);
            if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
                return;
            }
        }
    }
}

}  // namespace

std::string Home() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return WithoutTrailingSlashes(home);
    }
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        // pw_dir points into buf, so it is copied into a string before buf goes away.
        return WithoutTrailingSlashes(found->pw_dir);
    }
    return "/";
}

std::string ConfigHome() {
    // A relative value is invalid by the XDG rules and is ignored.
    if (const char* dir = std::getenv("XDG_CONFIG_HOME"); dir != nullptr && dir[0] == '/') {
        return WithoutTrailingSlashes(dir);
    }
    return Home() + "/.config";
}

// Picks the folder for `key` out of the text of a user-dirs file, without running a shell. Lines
// that do not fit the form are skipped and leave an earlier match standing; the result is empty
// when none fits.
std::string UserDirFromText(const std::string& text, const std::string& key,
                            const std::string& home) {
    // Lines look like: XDG_DESKTOP_DIR="$HOME/Desktop" or XDG_DESKTOP_DIR="/abs"
    std::istringstream in(text);
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string rest = Trim(line.substr(key.size()));
        // The prefix test alone would also accept a longer key that begins with `key`; the = must
        // follow directly or after blanks.
        if (rest.empty() || rest[0] != '=') {
            continue;
        }
        rest = Trim(rest.substr(1));
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
            continue;
        }
        std::string value;
        for (std::size_t i = 1; i + 1 < rest.size(); ++i) {
            // A backslash keeps the next character literally, so \" gives a quote. The bound stops
            // a backslash just before the closing quote from taking that quote into the value.
            if (rest[i] == '\\' && i + 2 < rest.size()) {
                ++i;
            }
            value += rest[i];
        }
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            // substr(5) drops "$HOME": with home "/home/u", "$HOME/Desktop" gives
            // "/home/u/Desktop" and a bare "$HOME" gives the home folder. A name such as "$HOMEX"
            // matches neither branch.
            found = WithoutTrailingSlashes(home + value.substr(5));
        } else if (!value.empty() && value[0] == '/') {
            found = WithoutTrailingSlashes(value);
        }
        // the last valid line wins, as with shell assignments
    }
    return found;
}

}  // namespace xdg

// Falls back to "Desktop" under the home folder when the file cannot be opened or has no valid
// entry. The folder is not created or checked here.
std::string LinuxPlatform::DesktopFolder() {
    const std::string home = xdg::Home();
    std::ifstream file(xdg::ConfigHome() + "/user-dirs.dirs", std::ios::binary);
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        std::string dir = xdg::UserDirFromText(text.str(), "XDG_DESKTOP_DIR", home);
        if (!dir.empty()) {
            return dir;
        }
    }
    return home + "/Desktop";
}

std::string LinuxPlatform::StartupFolder() {
    // Made on demand: a fresh account has no autostart folder yet, and
    // registering for start-up copies a file into it.
    const std::string config = xdg::ConfigHome();
    // Made first and separately, so that a new configuration folder is private (0700) and only
    // autostart gets 0755. The path is returned even when a folder could not be made.
    xdg::MakeFolders(config, 0700);
    std::string dir = config + "/autostart";
    xdg::MakeFolders(dir, 0755);
    return dir;
}

char LinuxPlatform::PathSeparator() {
    return '/';
}

std::string LinuxPlatform::ShortcutSuffix() {
    return ".desktop";
}

std::string LinuxPlatform::CanonicalPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return path;
    }
    std::string resolved(real);
    std::free(real);
    return resolved;
}

}  // namespace kal
