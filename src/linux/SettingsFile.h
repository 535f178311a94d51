#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/SettingsStore.h"

namespace glucolamp {

// Settings in one JSON object in a file, booleans as JSON booleans, numbers as JSON numbers.
//
// Supports:
// - reads that go to the file every time (an edit from outside is seen at the next read);
// - writes that read, change one key and replace the file atomically (temporary file in the same
//   folder, fsync, rename), keeping every other key as it was; the folder created 0700 and the
//   file written 0600; a write of the value the key already holds leaves the file untouched;
// - calls from any thread (writers are serialised within the process);
// - a file that is not a JSON object (or nests more than 64 levels deep) reads as empty, and is
//   kept aside (settings.json.corrupt-<UTC time>) when the first write replaces it, never deleted;
// - a file that exists but cannot be read makes writes fail rather than lose its content.
// Does not support: several processes writing at the same moment (the last rename wins); a
// symbolic link at the file's place is replaced by a regular file on the first write.
class SettingsFile : public SettingsStore {
public:
    explicit SettingsFile(std::filesystem::path file);

    // $XDG_CONFIG_HOME/glucolamp/settings.json, by default ~/.config/glucolamp/settings.json.
    static std::filesystem::path defaultPath();

    std::optional<std::string> string(const std::string& key) override;
    std::optional<bool> boolean(const std::string& key) override;
    std::optional<double> number(const std::string& key) override;
    bool setString(const std::string& key, const std::string& value) override;
    bool setBoolean(const std::string& key, bool value) override;

    const std::filesystem::path& file() const { return file_; }

private:
    template <class T>
    bool write(const std::string& key, const T& value);

    std::filesystem::path file_;
    std::mutex writing_;
};

}  // namespace glucolamp
