/*
 * Keeps settings in one map from key to a variant, behind a mutex held for each read or write, so
 * several threads may use the store at once. A typed reader answers only when the stored
 * alternative is its own type, and the writers all go through set().
 */
#pragma once

#include <map>
#include <mutex>
#include <variant>

#include "platform/SettingsStore.h"

namespace glucolamp::fake {

// Settings in memory. A value of another type (a number, say) can be stored to test readers.
class FakeSettingsStore : public SettingsStore {
public:
    using Value = std::variant<std::string, bool, double>;

    std::optional<std::string> string(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        // A missing key and a value of another type read alike, with no conversion: after
        // setRaw(key, 5.0), string(key) is nullopt while has(key) is true.
        if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
        return std::get<std::string>(it->second);
    }
    std::optional<bool> boolean(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end() || !std::holds_alternative<bool>(it->second)) return std::nullopt;
        return std::get<bool>(it->second);
    }
    std::optional<double> number(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end() || !std::holds_alternative<double>(it->second)) return std::nullopt;
        return std::get<double>(it->second);
    }
    bool setString(const std::string& key, const std::string& value) override { return set(key, value); }
    bool setBoolean(const std::string& key, bool value) override { return set(key, value); }

    // Drops the result of set(), so under refuseWrites the value is not stored and the caller is
    // not told.
    void setRaw(const std::string& key, Value value) { set(key, std::move(value)); }
    bool has(const std::string& key) const {
        std::lock_guard lock(mutex_);
        return values_.count(key) != 0;
    }
    bool refuseWrites = false;

private:
    // Replaces the earlier value whatever its type; a refused write leaves it as it was.
    bool set(const std::string& key, Value value) {
        std::lock_guard lock(mutex_);
        if (refuseWrites) return false;
        values_[key] = std::move(value);
        return true;
    }
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
};

}  // namespace glucolamp::fake
