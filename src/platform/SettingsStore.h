#pragma once

#include <optional>
#include <string>

namespace glucolamp {

// Typed access to the stored settings. Every read goes to the store, so a value written from
// outside is seen at the next read. Safe to call from any thread.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored string; nothing when the key is absent or holds another type.
    virtual std::optional<std::string> string(const std::string& key) = 0;
    // The stored boolean; nothing when the key is absent or holds another type.
    virtual std::optional<bool> boolean(const std::string& key) = 0;
    // The stored number; nothing when the key is absent or holds another type.
    virtual std::optional<double> number(const std::string& key) = 0;
    // False when the value could not be written; the store then holds what it held before.
    virtual bool setString(const std::string& key, const std::string& value) = 0;
    virtual bool setBoolean(const std::string& key, bool value) = 0;
};

}  // namespace glucolamp
