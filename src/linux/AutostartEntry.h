#pragma once

#include <filesystem>
#include <string>

#include "platform/Autostart.h"

namespace glucolamp {

// Launch at login through an XDG autostart entry.
//
// Supports: enabled when the entry exists and is not hidden (Hidden=true or
// X-GNOME-Autostart-enabled=false read as disabled, as desktops do); enabling writes the whole
// entry atomically (folder created 0700 when missing), replacing a hidden one; disabling
// removes it (no entry is not an error). Errors come back as the system's text
// ("Permission denied"). An Exec line holding a line break or another control character is
// refused, so it cannot add keys to the entry.
// Does not support: masking a system-wide entry of the same name.
class AutostartEntry : public Autostart {
public:
    // execLine is the Exec value as the desktop-entry format wants it (see execLineFor).
    AutostartEntry(std::filesystem::path entryFile, std::string execLine);

    // $XDG_CONFIG_HOME/autostart/org.glucolamp.Glucolamp.desktop.
    static std::filesystem::path defaultPath();
    // An Exec value that runs the program with no arguments, quoted and escaped so that any
    // path (spaces, quotes, "$", "%", backslashes) reaches it unchanged.
    static std::string execLineFor(const std::filesystem::path& program);

    bool enabled() override;
    std::optional<std::string> enable() override;
    std::optional<std::string> disable() override;

private:
    std::filesystem::path file_;
    std::string execLine_;
};

}  // namespace glucolamp
