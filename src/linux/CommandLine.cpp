#include "linux/CommandLine.h"

#include <string>

namespace glucolamp {
namespace {

// An argument as it may be shown on a terminal: control characters (an escape sequence typed
// or pasted by accident) come out as '?'.
std::string printable(std::string_view argument) {
    std::string shown;
    for (unsigned char c : argument) shown += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return shown;
}

}  // namespace

std::optional<int> handleCommandLine(const ProgramInfo& program, int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
    if (argc <= 1) return std::nullopt;
    const std::string_view first = argv[1] ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        out << program.usage << std::flush;
        return 0;
    }
    if (argc == 2 && first == "--version") {
        out << program.name << ' ' << program.version << '\n' << std::flush;
        return 0;
    }
    const bool known = first == "--help" || first == "-h" || first == "--version";
    if (known)
        err << program.name << ": " << first << " takes no other argument\n";
    else
        err << program.name << ": unknown argument '" << printable(first) << "'\n";
    err << program.usage << std::flush;
    return 2;
}

}  // namespace glucolamp
