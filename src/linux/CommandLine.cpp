#include "linux/CommandLine.h"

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

std::optional<CommandLineAnswer> readCommandLine(const ProgramInfo& program, int argc, const char* const* argv) {
    if (argc <= 1) return std::nullopt;
    const std::string_view first = argv[1] ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) return CommandLineAnswer{0, std::string(program.usage), {}};
    if (argc == 2 && first == "--version") {
        std::string version(program.name);
        version.append(" ").append(program.version).append("\n");
        return CommandLineAnswer{0, version, {}};
    }
    const bool known = first == "--help" || first == "-h" || first == "--version";
    std::string err(program.name);
    if (known)
        err.append(": ").append(first).append(" takes no other argument\n");
    else
        err.append(": unknown argument '").append(printable(first)).append("'\n");
    err.append(program.usage);
    return CommandLineAnswer{2, {}, err};
}

}  // namespace glucolamp
