#include "linux/XdgDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace glucolamp::XdgDirs {
namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

}  // namespace

// Read afresh on every call rather than through g_get_user_config_dir, which keeps the first
// answer for the life of the process: a change of $XDG_CONFIG_HOME or $HOME is seen at once.
std::filesystem::path configHome() {
    // Relative values are invalid by the base-directory rules and are ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    return homeFolder() / ".config";
}

}  // namespace glucolamp::XdgDirs
