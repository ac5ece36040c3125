#include "ShellTarget.h"

#include "DesktopEntry.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    if (info != nullptr) {
        g_object_unref(info);
        return true;
    }
    // GLib refuses an application whose program path holds a '%' (written
    // %% in Exec=); the entry is still one, and we start it ourselves.
    return !desktop_entry::ProgramOf(path).empty();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX sequences become their byte; anything else (a '%' not followed by two
// hex digits included) stays as it is. Nothing when a NUL byte would result.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            const char byte = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            if (byte == '\0') {
                return std::nullopt;
            }
            out += byte;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The length of the valid UTF-8 character at the start of `s`, or 0.
std::size_t Utf8CharLength(std::string_view s) {
    const gchar* end = nullptr;
    const std::size_t n = std::min<std::size_t>(s.size(), 4);
    for (std::size_t len = 1; len <= n; ++len) {
        if (g_utf8_validate(s.data(), static_cast<gssize>(len), &end)) {
            return len;
        }
    }
    return 0;
}

}  // namespace

std::string FileUrlForPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto b = static_cast<unsigned char>(rest.front());
        const std::size_t len = b < 0x80 ? 1 : Utf8CharLength(rest);
        if (b == '%' || b < 0x20 || b == 0x7f || len == 0) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            rest.remove_prefix(1);
        } else {
            out.append(rest.substr(0, len));
            rest.remove_prefix(len);
        }
    }
    return out;
}

std::optional<std::string> FileUrlPath(const std::string& text) {
    constexpr std::string_view kPrefix = "file://";
    if (text.size() < kPrefix.size() ||
        g_ascii_strncasecmp(text.c_str(), kPrefix.data(), kPrefix.size()) != 0) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(text).substr(kPrefix.size());
    constexpr std::string_view kLocalhost = "localhost/";
    if (rest.size() >= kLocalhost.size() &&
        g_ascii_strncasecmp(rest.data(), kLocalhost.data(), kLocalhost.size()) == 0) {
        rest.remove_prefix(kLocalhost.size() - 1);
    }
    if (rest.empty() || rest.front() != '/') {
        return std::nullopt;  // a file on another host is not ours to open
    }
    std::optional<std::string> decoded = PercentDecoded(rest);
    if (decoded && Exists(*decoded)) {
        return decoded;
    }
    const std::string raw(rest);
    if (Exists(raw)) {
        return raw;
    }
    // A list saved in Shift-JIS: the name in the file system is UTF-8.
    if (decoded) {
        const std::string converted = ToFileName(*decoded);
        if (Exists(converted)) {
            return converted;
        }
    }
    return decoded ? decoded : std::optional<std::string>(raw);
}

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
    // A file URL names a local path; it may be written with its characters as they are.
    const std::optional<std::string> local = FileUrlPath(text);
    std::string name = local ? *local : ToFileName(text);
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
