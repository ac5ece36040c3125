// "Open" through GIO, the program that would open something, and desktop
// entries as shortcuts. Nothing here goes through a shell command line.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DesktopEntry.h"
#include "LinuxPlatform.h"
#include "ProcFs.h"
#include "ShellTarget.h"
#include "WindowMaximiser.h"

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

// The file name of the program an Exec= line or a handler names.
std::string ExecutableName(const char* executable) {
    if (executable == nullptr || *executable == '\0') {
        return {};
    }
    const std::string path = ProgramPath(executable);
    return path.empty() ? procfs::BaseName(executable) : ProgramFileName(path);
}

std::string ExecutableOf(GAppInfo* app) {
    return app == nullptr ? std::string() : ExecutableName(g_app_info_get_executable(app));
}

// What a launch that maximises its window hands to the watcher: the
// process started (0 when another program started it) and the startup
// notification id its environment carries (toolkits put it on their first
// window as _NET_STARTUP_ID).
struct Launched {
    int pid = 0;
    std::string startupId;
};

// Starts `args` directly (no shell), in `folder` (empty: our current one).
bool Spawn(const std::vector<std::string>& args, const std::string& folder, Launched* launched) {
    std::vector<gchar*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) {
        argv.push_back(const_cast<gchar*>(a.c_str()));
    }
    argv.push_back(nullptr);
    gchar** envp = nullptr;
    if (launched != nullptr) {
        envp = g_environ_setenv(g_get_environ(), "DESKTOP_STARTUP_ID",
                                launched->startupId.c_str(), TRUE);
    }
    GPid pid = 0;
    GError* error = nullptr;
    const bool ok = g_spawn_async(folder.empty() ? nullptr : folder.c_str(), argv.data(), envp,
                                  G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid, &error);
    g_strfreev(envp);
    if (!ok) {
        g_error_free(error);
    } else if (launched != nullptr) {
        launched->pid = pid;
    }
    return ok;
}

bool SpawnProgram(const std::string& path, Launched* launched) {
    // argv = {path}: started directly, in our current folder.
    return Spawn({path}, {}, launched);
}

void OnLaunched(GDesktopAppInfo*, GPid pid, gpointer data) {
    static_cast<Launched*>(data)->pid = pid;
}

// Launches `app` (with `uri`, when given) with a context that carries the
// startup id of `launched`; records the process started.
bool LaunchApp(GAppInfo* app, const std::string& uri, Launched* launched) {
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    g_app_launch_context_setenv(context.get(), "DESKTOP_STARTUP_ID", launched->startupId.c_str());
    GList* uris = nullptr;
    if (!uri.empty()) {
        uris = g_list_append(uris, const_cast<char*>(uri.c_str()));
    }
    GError* error = nullptr;
    bool ok;
    if (G_IS_DESKTOP_APP_INFO(app)) {
        ok = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), uris,
                                                        context.get(), G_SPAWN_SEARCH_PATH,
                                                        nullptr, nullptr, OnLaunched, launched,
                                                        &error);
    } else {
        ok = g_app_info_launch_uris(app, uris, context.get(), &error);
    }
    g_list_free(uris);
    if (!ok) {
        g_error_free(error);
    }
    return ok;
}

bool LaunchDesktopEntry(const std::string& path, Launched* launched) {
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
    if (!info) {
        // An entry GLib refuses though it is sound (a '%' in the program's
        // path): its command, started directly in its folder.
        const auto entry = desktop_entry::Read(path);
        if (!entry || desktop_entry::ProgramOf(path).empty()) {
            return false;
        }
        return Spawn(entry->exec, entry->workingDir, launched);
    }
    if (launched != nullptr) {
        return LaunchApp(G_APP_INFO(info.get()), {}, launched);
    }
    GError* error = nullptr;
    const bool ok = g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error);
    if (!ok) {
        g_error_free(error);
    }
    return ok;
}

// The default application for a document or URL, as "open" would choose it.
GAppInfo* DefaultAppFor(const shell_target::Target& t) {
    if (t.kind == Kind::Document) {
        GObjectPtr<GFile> file(g_file_new_for_path(t.path.c_str()));
        return g_file_query_default_handler(file.get(), nullptr, nullptr);
    }
    return g_app_info_get_default_for_uri_scheme(t.scheme.c_str());
}

bool LaunchUri(const shell_target::Target& t, Launched* launched) {
    if (launched != nullptr) {
        if (GObjectPtr<GAppInfo> app{DefaultAppFor(t)}) {
            return LaunchApp(app.get(), t.uri, launched);
        }
    }
    GError* error = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(t.uri.c_str(), nullptr, &error);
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

bool LinuxPlatform::ShellOpen(const std::string& target, int nShowCmd) {
    // Window placement is the window manager's on X11: of the show commands
    // only "maximised" asks for something, once the launch's window appears.
    const shell_target::Target t = shell_target::Classify(target);
    Launched maximised;
    Launched* launched = nullptr;
    if (nShowCmd == SW_MAXIMIZE) {
        maximised.startupId = WindowMaximiser::NewStartupId();
        launched = &maximised;
    }
    bool ok = false;
    switch (t.kind) {
        case Kind::Program:
            ok = SpawnProgram(t.path, launched);
            break;
        case Kind::DesktopEntry:
            ok = LaunchDesktopEntry(t.path, launched);
            break;
        case Kind::Document:
        case Kind::Url:
            ok = LaunchUri(t, launched);
            break;
        case Kind::Missing:
            break;
    }
    if (ok && launched != nullptr) {
        maximiser_->Watch(launched->pid, launched->startupId);
    }
    return ok;
}

std::string LinuxPlatform::FindExecutable(const std::string& target) {
    const shell_target::Target t = shell_target::Classify(target);
    switch (t.kind) {
        case Kind::Program:
            return ProgramFileName(t.path);
        case Kind::DesktopEntry:
            return ExecutableName(desktop_entry::ProgramOf(t.path).c_str());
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
    // it goes in as a file URL, as readable as it can be while reading back
    // as exactly this path.
    return !path.empty() && path[0] == '/' ? shell_target::FileUrlForPath(path) : path;
}

std::string LinuxPlatform::ResolveShortcutTarget(const std::string& shortcutPath) {
    return desktop_entry::ProgramOf(shortcutPath);
}

}  // namespace kal
