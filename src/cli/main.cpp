// kalvoreth-list [--file PATH] <command> [arguments]
// The subcommands live in a table; each parses its own arguments.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#endif

#include "Command.h"
#include "EditCommands.h"
#include "KalvorethVersion.h"
#include "PlanCommand.h"

namespace kal::cli {
namespace {

// Finds the subcommand on the command line, runs it and turns its result into output and an exit
// status. Control goes from main, which makes the arguments into string views, to Run, which reads
// the options before the command, looks the name up in this table and calls its run function.
// Commands do not print; they return text, and Run writes it. Wrong arguments are thrown as
// UsageError from Run or from a command and are caught in main, which prints the usage and returns
// 2. The table also feeds the usage and help texts, in its order.
constexpr std::array<const Command*, 3> kCommands = {&kPlanCommand, &kCommentCommand, &kSlideCommand};

const Command* FindCommand(std::string_view name) {
    for (const Command* c : kCommands)
        if (c->name == name) return c;
    return nullptr;
}

std::string UsageLines() {
    std::string s;
    for (const Command* c : kCommands) {
        // Seven spaces, the length of "usage: ", so that the later lines stand under the first.
        s += s.empty() ? "usage: " : "       ";
        s += std::string(kProgramName) + " [--file PATH] " + std::string(c->name) + " " + std::string(c->synopsis) + "\n";
    }
    return s;
}

std::string MainHelp() {
    std::string s = UsageLines();
    s += "       " + std::string(kProgramName) + " [<command>] --help\n\n";
    s += "Shows what Kalvoreth would do with its list file, and edits it as the\nprogram's two list tools do. Launches nothing.\n\n";
    s += "Options:\n  --file PATH   the list file (default: ./link_path.txt)\n  -h, --help    this text\n  --version     the version\n\n";
    s += "Commands:\n";
    for (const Command* c : kCommands) {
        std::string name(c->name);
        name.resize(12, ' ');
        s += "  " + name + std::string(c->summary) + "\n";
    }
    return s;
}

bool IsHelp(std::string_view a) { return a == "--help" || a == "-h"; }

// Takes "--file PATH" or "--file=PATH" at args[i] (moving i past the path);
// false when args[i] is something else.
bool TakeFileOption(const std::vector<std::string_view>& args, std::size_t& i, GlobalOptions& global) {
    const std::string_view a = args[i];
    if (a == "--file") {
        if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("--file needs a path");
        global.file = args[++i];
        return true;
    }
    if (a.starts_with("--file=")) {
        if (a.size() == 7) throw UsageError("--file needs a path");
        global.file = a.substr(7);
        return true;
    }
    return false;
}

bool WriteAll(std::FILE* f, const std::string& text) {
    // The text may still sit in the stdio buffer after fwrite; fflush brings a full disk or a
    // closed pipe to light while the exit status can still tell of it.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
}

int Run(const std::vector<std::string_view>& args) {
    GlobalOptions global;
    std::size_t i = 0;
    // Options before the command.
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        const std::string_view a = args[i];
        if (IsHelp(a)) return WriteAll(stdout, MainHelp()) ? 0 : 1;
        if (a == "--version") return WriteAll(stdout, std::string(kProgramName) + " " KALVORETH_VERSION "\n") ? 0 : 1;
        if (!TakeFileOption(args, i, global)) throw UsageError("unknown option '" + std::string(a) + "'");
    }
    if (i == args.size()) throw UsageError("no command given");
    const Command* command = FindCommand(args[i]);
    if (!command) throw UsageError("unknown command '" + std::string(args[i]) + "'");
    // --file may also come after the command, among its own arguments.
    std::vector<std::string_view> rest;
    for (std::size_t j = i + 1; j < args.size(); ++j)
        if (!TakeFileOption(args, j, global)) rest.push_back(args[j]);
    for (std::string_view a : rest) {
        if (IsHelp(a)) {
            const std::string usage = "usage: " + std::string(kProgramName) + " [--file PATH] " + std::string(command->name) +
                                      " " + std::string(command->synopsis) + "\n\n" + std::string(command->help) + "\n";
            return WriteAll(stdout, usage) ? 0 : 1;
        }
    }

    CommandResult result = command->run(global, rest);
    // Output that cannot be written is a failure, not a success with nothing shown.
    if (!WriteAll(stdout, result.out)) {
        (void)std::fputs("kalvoreth-list: cannot write the output\n", stderr);  // nowhere left to report to
        return 1;
    }
    WriteAll(stderr, result.err);
    return result.status;
}

}  // namespace
}  // namespace kal::cli

#ifdef _WIN32
namespace {

// The arguments as UTF-8, whatever the ANSI code page: from the wide command line.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> out;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // An empty list makes args empty too, and Run then stops with "no command given".
    if (!argv) return out;
    for (int i = 0; i < argc; ++i) {
        const int length = static_cast<int>(wcslen(argv[i]));
        // The first call only asks for the size in bytes. The length is given without the closing
        // zero, so the result does not carry one either.
        const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], length, nullptr, 0, nullptr, nullptr);
        // An argument that is empty or cannot be converted becomes an empty string but keeps its
        // place, so the ones after it do not move up.
        std::string arg(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
        if (n > 0) WideCharToMultiByte(CP_UTF8, 0, argv[i], length, arg.data(), n, nullptr, nullptr);
        out.push_back(std::move(arg));
    }
    // CommandLineToArgvW hands over one block for the array and its strings, to be freed with
    // LocalFree.
    LocalFree(argv);
    return out;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    using namespace kal::cli;
#ifdef _WIN32
    // The output is the list's bytes and JSON with "\n" line ends, as on other systems.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    (void)argc;
    (void)argv;
    // Owns the bytes that args points into, so it must live as long as args does.
    const std::vector<std::string> utf8 = Utf8Arguments();
    // cppcheck-suppress containerOutOfBounds ; begin() + 1 only when there is an element (the program name)
    const std::vector<std::string_view> args(utf8.begin() + (utf8.empty() ? 0 : 1), utf8.end());
#else
    const std::vector<std::string_view> args(argv + 1, argv + argc);
#endif
    try {
        return Run(args);
    } catch (const UsageError& e) {
        (void)std::fprintf(stderr, "%s: %s\n%s", kProgramName, e.what(), UsageLines().c_str());  // exits 2 anyway
        return 2;
    }
}
