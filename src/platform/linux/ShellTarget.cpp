#include "ShellTarget.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string_view>

namespace kal::shell_target {
namespace {

bool Exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    std::unique_ptr<gchar, decltype(&g_free)> cwd(g_get_current_dir(), g_free);
    return std::string(cwd.get()) + "/" + path;
}

// A program we may start directly: an executable regular file that really
// is a program (a binary or a script with "#!"). Documents on file systems
// that mark every file executable are opened as documents instead.
bool IsProgram(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) {
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[4] = {};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return (n >= 2 && head[0] == '#' && head[1] == '!') ||
           (n == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
}

bool IsDesktopEntry(const std::string& path) {
    constexpr std::string_view kSuffix = ".desktop";
    if (!path.ends_with(kSuffix)) {
        return false;
    }
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
    if (info == nullptr) {
        return false;
    }
    g_object_unref(info);
    return true;
}

}  // namespace

std::string ToFileName(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) || Exists(text)) {
        return text;
    }
    gsize written = 0;
    gchar* utf8 = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8", "CP932",
                            nullptr, &written, nullptr);
    if (utf8 == nullptr) {
        return text;
    }
    std::string converted(utf8, written);
    g_free(utf8);
    return converted;
}

std::string UrlScheme(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon < 2 ||
        !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return {};
    }
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

Target Classify(const std::string& text) {
    Target target;
    if (text.empty()) {
        return target;
    }
    std::string name = ToFileName(text);
    // A file URL names a local path; it may be written with its characters as they are.
    if (name.rfind("file://", 0) == 0) {
        std::unique_ptr<gchar, decltype(&g_free)> path(g_filename_from_uri(name.c_str(), nullptr, nullptr), g_free);
        name = path ? std::string(path.get()) : name.substr(7);
    }
    if (Exists(name)) {
        target.path = Absolute(name);
        if (IsDesktopEntry(target.path)) {
            target.kind = Kind::DesktopEntry;
        } else if (IsProgram(target.path)) {
            target.kind = Kind::Program;
        } else {
            target.kind = Kind::Document;
            GFile* file = g_file_new_for_path(target.path.c_str());
            gchar* uri = g_file_get_uri(file);
            target.uri = uri;
            g_free(uri);
            g_object_unref(file);
        }
        return target;
    }
    target.scheme = UrlScheme(name);
    if (!target.scheme.empty()) {
        target.kind = Kind::Url;
        target.uri = name;
        return target;
    }
    // A bare program name ("xterm") is looked up in PATH, as the system's "open" does.
    if (name.find('/') == std::string::npos) {
        std::unique_ptr<gchar, decltype(&g_free)> found(g_find_program_in_path(name.c_str()), g_free);
        if (found && IsProgram(found.get())) {
            target.kind = Kind::Program;
            target.path = found.get();
        }
    }
    return target;
}

}  // namespace kal::shell_target
