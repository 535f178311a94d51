#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace glucolamp {

// What a front end says about itself on its command line.
struct ProgramInfo {
    std::string_view name;     // as installed, e.g. "glucolamp-line"
    std::string_view version;  // the project's version
    std::string_view usage;    // the whole help text, ending with a line feed
};

// Reads a command line that takes nothing but -h/--help and --version. Returns the exit status
// when the program is to end at once: 0 after printing the help or the version on `out`, 2
// after printing what was wrong and the help on `err`. Returns nothing when the program is to
// run (no arguments).
std::optional<int> handleCommandLine(const ProgramInfo& program, int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);

}  // namespace glucolamp
