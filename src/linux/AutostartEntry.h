#pragma once

#include <filesystem>
#include <string>

#include "platform/Desktop.h"

namespace glucolamp {

// Launch at login through an XDG autostart entry, read and written as a GLib key file.
//
// Supports:
// - enabled when the entry exists and is not hidden (Hidden=true or
//   X-GNOME-Autostart-enabled=false read as disabled, as desktops do);
// - enabling writes the whole entry atomically (folder created 0700 when missing), replacing a
//   hidden one; disabling removes it (no entry is not an error);
// - errors as the system's or GLib's description (ending "Permission denied", say);
// - an Exec line holding a line break or another control character is refused, so it cannot add
//   keys to the entry.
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
    // The Exec value for the running program: its bare name when the program of that name found
    // on PATH is this very file (an installed copy, so the entry survives an upgrade), otherwise
    // its absolute path as execLineFor gives it (a build folder).
    static std::string execLineForRunning(const std::filesystem::path& running);

    bool enabled() override;
    std::optional<std::string> enable() override;
    std::optional<std::string> disable() override;

private:
    std::filesystem::path file_;
    std::string execLine_;
};

}  // namespace glucolamp
