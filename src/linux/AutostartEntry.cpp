#include "linux/AutostartEntry.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "linux/AtomicFile.h"
#include "linux/XdgDirs.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

std::string errorText(int error) {
    return std::generic_category().message(error);
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool hasControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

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

bool AutostartEntry::enabled() {
    std::ifstream in(file_);
    if (!in) return false;
    bool inMainGroup = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

std::optional<std::string> AutostartEntry::enable() {
    if (execLine_.empty() || hasControlCharacter(execLine_)) return errorText(EINVAL);
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Glucolamp\n"
        "Exec=" +
        execLine_ +
        "\n"
        "X-GNOME-Autostart-enabled=true\n";
    if (const int error = AtomicFile::createFolders(file_.parent_path(), 0700)) return errorText(error);
    if (const int error = AtomicFile::replace(file_, entry, 0644)) return errorText(error);
    return std::nullopt;
}

std::optional<std::string> AutostartEntry::disable() {
    if (std::remove(file_.c_str()) != 0 && errno != ENOENT) return errorText(errno);
    return std::nullopt;
}

}  // namespace glucolamp
