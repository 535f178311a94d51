#pragma once

#include <filesystem>

namespace glucolamp::XdgDirs {

// $XDG_CONFIG_HOME when it is set to an absolute path, otherwise ~/.config (the home folder
// from $HOME, or from the password database when $HOME is unset).
std::filesystem::path configHome();

}  // namespace glucolamp::XdgDirs
