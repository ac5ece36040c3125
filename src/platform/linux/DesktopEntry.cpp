#include "DesktopEntry.h"

#include <glib.h>

#include <cstdlib>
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

std::optional<EnvCommand> CommandOfEnv(const std::vector<std::string>& exec) {
    EnvCommand command;
    std::size_t i = 1;
    // Options first (env stops at the first word that is none), then
    // NAME=VALUE words, then the command.
    for (; i < exec.size() && exec[i].size() > 1 && exec[i][0] == '-'; ++i) {
        const std::string& a = exec[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "-i" || a == "--ignore-environment" || a == "-v" || a == "--debug" ||
            a.rfind("--unset=", 0) == 0) {
            continue;
        }
        if (a == "-u" || a == "--unset") {
            if (++i == exec.size()) return std::nullopt;
            continue;
        }
        if (a.rfind("-u", 0) == 0 && a.rfind("--", 0) != 0) {
            continue;  // -uNAME
        }
        if (a == "-C" || a == "--chdir") {
            if (++i == exec.size()) return std::nullopt;
            command.folder = exec[i];
        } else if (a.rfind("--chdir=", 0) == 0) {
            command.folder = a.substr(8);
        } else if (a.rfind("-C", 0) == 0) {
            command.folder = a.substr(2);
        } else {
            return std::nullopt;  // an option we do not know the meaning of
        }
    }
    if (i < exec.size() && exec[i] == "-") {
        ++i;  // an empty environment
    }
    while (i < exec.size() && exec[i].find('=') != std::string::npos) {
        ++i;
    }
    if (i == exec.size()) {
        return std::nullopt;
    }
    command.program = exec[i];
    return command;
}

std::string ProgramOf(const std::string& path) {
    const auto entry = Read(path);
    if (!entry || entry->type != "Application" || entry->exec.empty()) {
        return {};
    }
    std::string program = entry->exec.front();
    std::string folder;
    // "env" may carry the program (run.sh writes it so when the program's
    // path holds a '%'): the program is the one env starts, in its folder.
    if (program == "env" || program.ends_with("/env")) {
        const auto command = CommandOfEnv(entry->exec);
        if (!command) {
            return {};
        }
        program = command->program;
        folder = command->folder.empty() ? entry->workingDir : command->folder;
    }
    if (program.find('/') != std::string::npos && program[0] != '/' && !folder.empty()) {
        program = folder + "/" + program;
    }
    gchar* found = g_find_program_in_path(program.c_str());
    if (found == nullptr) {
        return {};
    }
    // The program's own path, links followed, as the program knows itself:
    // an entry naming it through a linked folder names the same program.
    char* real = realpath(found, nullptr);
    g_free(found);
    if (real == nullptr) {
        return {};
    }
    std::string resolved(real);
    std::free(real);
    return resolved;
}

}  // namespace kal::desktop_entry
