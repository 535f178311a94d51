#include "linux/AutostartEntry.h"

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "linux/AtomicFile.h"
#include "linux/XdgDirs.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

constexpr const char* kGroup = "Desktop Entry";

std::string errorText(int error) {
    return std::generic_category().message(error);
}

bool hasControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// A program name that needs no quoting in an Exec value.
bool isPlainName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!g_ascii_isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

}  // namespace

AutostartEntry::AutostartEntry(std::filesystem::path entryFile, std::string execLine)
    : file_(std::move(entryFile)), execLine_(std::move(execLine)) {}

std::filesystem::path AutostartEntry::defaultPath() {
    return XdgDirs::configHome() / "autostart" / (std::string(Settings::kAppId) + ".desktop");
}

std::string AutostartEntry::execLineFor(const std::filesystem::path& program) {
    // Inside double quotes " ` $ \ need a backslash; the value itself is a string in which a
    // backslash is written twice; a literal % is %%.
    std::string line = "\"";
    for (char c : program.string()) {
        if (c == '"' || c == '`' || c == '$')
            line += "\\\\";
        else if (c == '\\')
            line += "\\\\\\";
        else if (c == '%')
            line += '%';
        line += c;
    }
    return line + "\"";
}

std::string AutostartEntry::execLineForRunning(const std::filesystem::path& running) {
    const std::string name = running.filename().string();
    if (isPlainName(name)) {
        gchar* found = g_find_program_in_path(name.c_str());
        std::error_code error;
        const bool same = found && std::filesystem::equivalent(found, running, error) && !error;
        g_free(found);
        if (same) return name;
    }
    return execLineFor(running);
}

bool AutostartEntry::enabled() {
    KeyFile entry(g_key_file_new());
    GError* error = nullptr;
    if (!g_key_file_load_from_file(entry.get(), file_.c_str(), G_KEY_FILE_NONE, &error)) {
        // An entry we cannot read does not start us; one that is there but not well formed may.
        const bool present = error->domain != G_FILE_ERROR;
        g_error_free(error);
        return present;
    }
    // A key that is missing or not a boolean reads as false (and its error is dropped).
    const bool hidden = g_key_file_get_boolean(entry.get(), kGroup, "Hidden", nullptr);
    const bool disabled = g_key_file_has_key(entry.get(), kGroup, "X-GNOME-Autostart-enabled", nullptr) &&
                          !g_key_file_get_boolean(entry.get(), kGroup, "X-GNOME-Autostart-enabled", &error);
    if (error) {
        g_error_free(error);
        return true;
    }
    return !hidden && !disabled;
}

std::optional<std::string> AutostartEntry::enable() {
    if (execLine_.empty() || hasControlCharacter(execLine_)) return errorText(EINVAL);
    KeyFile entry(g_key_file_new());
    g_key_file_set_value(entry.get(), kGroup, "Type", "Application");
    g_key_file_set_value(entry.get(), kGroup, "Name", "Glucolamp");
    // Already in the format's own escaping (see execLineFor), so set as it is.
    g_key_file_set_value(entry.get(), kGroup, "Exec", execLine_.c_str());
    g_key_file_set_boolean(entry.get(), kGroup, "X-GNOME-Autostart-enabled", true);
    gsize length = 0;
    gchar* text = g_key_file_to_data(entry.get(), &length, nullptr);
    const std::string content(text, length);
    g_free(text);
    if (auto error = AtomicFile::createFolders(file_.parent_path(), 0700)) return error;
    return AtomicFile::replace(file_, content, 0644);
}

std::optional<std::string> AutostartEntry::disable() {
    if (std::remove(file_.c_str()) != 0 && errno != ENOENT) return errorText(errno);
    return std::nullopt;
}

}  // namespace glucolamp
