#include "DesktopEntry.h"

#include <glib.h>

#include <memory>

namespace kal::desktop_entry {
namespace {

constexpr const char* kGroup = "Desktop Entry";

// Field codes that stand alone as an argument stand for a list that may be
// empty (%F, %U) or for values we never pass: the argument goes away.
bool IsFieldCode(const std::string& arg) {
    return arg.size() == 2 && arg[0] == '%' && arg[1] != '%';
}

// %% is a literal %; any other field code inside an argument expands to nothing.
std::string WithoutFieldCodes(const std::string& arg) {
    std::string out;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        if (arg[i] != '%') {
            out += arg[i];
        } else if (i + 1 < arg.size()) {
            if (arg[i + 1] == '%') {
                out += '%';
            }
            ++i;
        }
    }
    return out;
}

std::string StringValue(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_string(file, kGroup, key, nullptr);
    if (value == nullptr) {
        return {};
    }
    std::string text(value);
    g_free(value);
    return text;
}

}  // namespace

std::vector<std::string> ExecArguments(const std::string& exec) {
    // The Exec quoting (double quotes; \ escapes ", `, $ and \ inside them)
    // is a subset of the shell's, which GLib parses without running a shell.
    std::vector<std::string> args;
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) {
        return args;
    }
    for (gint i = 0; i < argc; ++i) {
        const std::string arg(argv[i]);
        if (!IsFieldCode(arg)) {
            args.push_back(WithoutFieldCodes(arg));
        }
    }
    g_strfreev(argv);
    return args;
}

std::optional<Entry> Read(const std::string& path) {
    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr) ||
        !g_key_file_has_group(file.get(), kGroup)) {
        return std::nullopt;
    }
    Entry entry;
    entry.type = StringValue(file.get(), "Type");
    const std::string exec = StringValue(file.get(), "Exec");
    if (!exec.empty()) {
        entry.exec = ExecArguments(exec);
    }
    entry.workingDir = StringValue(file.get(), "Path");
    return entry;
}

std::string ProgramOf(const std::string& path) {
    const auto entry = Read(path);
    if (!entry || entry->type != "Application" || entry->exec.empty()) {
        return {};
    }
    gchar* found = g_find_program_in_path(entry->exec.front().c_str());
    if (found == nullptr) {
        return {};
    }
    std::string program(found);
    g_free(found);
    return program;
}

}  // namespace kal::desktop_entry
