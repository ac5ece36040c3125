// The shape every subcommand of kalvoreth-list has: a name, its help texts
// and a run function. main() keeps the table of them.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kal::cli {

inline constexpr const char* kProgramName = "kalvoreth-list";

// Options that come before the subcommand.
struct GlobalOptions {
    std::string file = "link_path.txt";
};

// What a subcommand hands back: its output, its messages and the exit status.
struct CommandResult {
    std::string out;
    std::string err;
    int status = 0;
};

// Thrown by argument parsing; main() prints it with the usage and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message for a list file that cannot be read or rewritten: the program's
// own text, then a line telling why and, for a rewrite, that the file was kept.
std::string ListFileError(const std::string& path, bool rewriting);

struct Command {
    std::string_view name;
    std::string_view synopsis;  // the arguments after the name, for the usage line
    std::string_view summary;   // one line for the command list
    std::string_view help;      // the full text of `<name> --help`, after the usage line
    CommandResult (*run)(const GlobalOptions& global, std::span<const std::string_view> args);
};

}  // namespace kal::cli
