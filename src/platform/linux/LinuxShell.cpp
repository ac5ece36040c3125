// "Open" through GIO, the program that would open something, and desktop
// entries as shortcuts. Nothing here goes through a shell command line.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <cstdlib>
#include <memory>

#include "LinuxPlatform.h"
#include "ProcFs.h"
#include "ShellTarget.h"

namespace kal {
namespace {

using shell_target::Kind;

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GObjectDeleter {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// The absolute path of a program named by an Exec= line (as is, or found
// in PATH); empty when it cannot be found.
std::string ProgramPath(const char* executable) {
    if (executable == nullptr || *executable == '\0') {
        return {};
    }
    GCharPtr found(g_find_program_in_path(executable));
    return found ? std::string(found.get()) : std::string();
}

// The file name of the program as the process list will show it: links
// such as /usr/bin/x -> /usr/lib/x/x-bin are followed.
std::string ProgramFileName(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), std::free);
    return procfs::BaseName(real ? std::string(real.get()) : path);
}

std::string ExecutableOf(GAppInfo* app) {
    if (app == nullptr) {
        return {};
    }
    const char* executable = g_app_info_get_executable(app);
    if (executable == nullptr) {
        return {};
    }
    const std::string path = ProgramPath(executable);
    return path.empty() ? procfs::BaseName(executable) : ProgramFileName(path);
}

bool SpawnProgram(const std::string& path) {
    // argv = {path}: started directly, in our current folder.
    gchar* argv[] = {const_cast<gchar*>(path.c_str()), nullptr};
    GError* error = nullptr;
    const bool ok = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                                  nullptr, &error);
    if (!ok) {
        g_error_free(error);
    }
    return ok;
}

bool LaunchDesktopEntry(const std::string& path) {
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
    if (!info) {
        return false;
    }
    GError* error = nullptr;
    const bool ok = g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error);
    if (!ok) {
        g_error_free(error);
    }
    return ok;
}

bool LaunchUri(const std::string& uri) {
    GError* error = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (!ok) {
        g_error_free(error);
    }
    return ok;
}

std::string DefaultHandlerForFile(const std::string& path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(),
                                                 G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
    if (type == nullptr) {
        return {};
    }
    GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
    return ExecutableOf(app.get());
}

}  // namespace

bool LinuxPlatform::ShellOpen(const std::string& target, int /*nShowCmd*/) {
    // The show command has no counterpart when asking another program to
    // open something on X11; window placement is the window manager's.
    const shell_target::Target t = shell_target::Classify(target);
    switch (t.kind) {
        case Kind::Program:
            return SpawnProgram(t.path);
        case Kind::DesktopEntry:
            return LaunchDesktopEntry(t.path);
        case Kind::Document:
        case Kind::Url:
            return LaunchUri(t.uri);
        case Kind::Missing:
            break;
    }
    return false;
}

std::string LinuxPlatform::FindExecutable(const std::string& target) {
    const shell_target::Target t = shell_target::Classify(target);
    switch (t.kind) {
        case Kind::Program:
            return ProgramFileName(t.path);
        case Kind::DesktopEntry: {
            GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(t.path.c_str()));
            return ExecutableOf(G_APP_INFO(info.get()));
        }
        case Kind::Document:
            return DefaultHandlerForFile(t.path);
        case Kind::Url: {
            GObjectPtr<GAppInfo> app(g_app_info_get_default_for_uri_scheme(t.scheme.c_str()));
            return ExecutableOf(app.get());
        }
        case Kind::Missing:
            break;
    }
    return {};
}

std::string LinuxPlatform::ListEntryForPath(const std::string& path) {
    // An absolute path starts with '/', which the list reads as a schedule mark:
    // it goes in as a file URL, written as it is so that the user can read it.
    return !path.empty() && path[0] == '/' ? "file://" + path : path;
}

std::string LinuxPlatform::ResolveShortcutTarget(const std::string& shortcutPath) {
    // An entry without Exec= still gives an object, with no executable.
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(shortcutPath.c_str()));
    if (!info) {
        return {};
    }
    return ProgramPath(g_app_info_get_executable(G_APP_INFO(info.get())));
}

}  // namespace kal
