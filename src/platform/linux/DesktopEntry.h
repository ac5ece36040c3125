// Desktop entry files (the shortcuts of the Linux desktops), read by GLib's
// key-file parser with the quoting rules of the Exec key.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kal::desktop_entry {

struct Entry {
    std::string type;               // "Application", "Link", ...
    std::vector<std::string> exec;  // the Exec command, field codes removed; empty without one
    std::string workingDir;         // Path=, may be empty
};

// The [Desktop Entry] group of the file at `path`; nothing when the file
// cannot be read or is not a desktop entry.
std::optional<Entry> Read(const std::string& path);

// The absolute path of the program an application entry starts, with every
// link resolved (found in PATH when Exec names it bare; the program that
// "env" starts when Exec goes through env); empty for other entries and files.
std::string ProgramOf(const std::string& path);

// What an Exec command of "env [OPTION]... [NAME=VALUE]... PROGRAM [ARG]..."
// starts: PROGRAM, and the folder of -C/--chdir (empty when not given).
// Nothing when an option is not understood or no program follows.
struct EnvCommand {
    std::string program;
    std::string folder;
};
std::optional<EnvCommand> CommandOfEnv(const std::vector<std::string>& exec);

// The arguments of an Exec value (already unescaped as a key-file string):
// split at unquoted blanks, double-quoted arguments with \" \` \$ \\ taken
// literally, field codes (%f, %U, ...) removed and %% read as %. Empty when
// the value is malformed (an unclosed quote).
std::vector<std::string> ExecArguments(const std::string& exec);

}  // namespace kal::desktop_entry
