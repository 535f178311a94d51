#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace glucolamp {

// What a front end says about itself on its command line.
struct ProgramInfo {
    std::string_view name;     // as installed, e.g. "glucolamp-line"
    std::string_view version;  // the project's version
    std::string_view usage;    // the whole help text, ending with a line feed
};

// What a command line that ends the program at once comes to: the exit status and the texts
// for standard output and standard error.
struct CommandLineAnswer {
    int status = 0;
    std::string out;
    std::string err;
};

// Reads a command line that takes nothing but -h/--help and --version. Returns the answer when
// the program is to end at once: status 0 with the help or the version for standard output,
// status 2 with what was wrong and the help for standard error. Returns nothing when the program
// is to run (no arguments).
std::optional<CommandLineAnswer> readCommandLine(const ProgramInfo& program, int argc, const char* const* argv);

// readCommandLine, printed on `out` and `err`; returns the exit status when the program is to
// end at once.
inline std::optional<int> handleCommandLine(const ProgramInfo& program, int argc, const char* const* argv,
                                            std::ostream& out, std::ostream& err) {
    auto answer = readCommandLine(program, argc, argv);
    if (!answer) return std::nullopt;
    out << answer->out << std::flush;
    err << answer->err << std::flush;
    return answer->status;
}

}  // namespace glucolamp
