/*
 * Imitates the system's login items in memory: registering and unregistering move one status,
 * which status() reports, and a test can script both to fail.
 */
#pragma once

#include "platform/LoginItems.h"

namespace glucolamp::fake {

// Registering enables, unregistering disables, unless an error is scripted.
class FakeLoginItems : public LoginItems {
public:
    LoginItemStatus status() override { return current; }
    std::optional<std::string> registerApp() override {
        ++registers;
        // The attempt is already counted but the status stays as it was; the error is returned
        // again on later calls until the test clears it.
        if (error) return error;
        current = LoginItemStatus::Enabled;
        return std::nullopt;
    }
    std::optional<std::string> unregisterApp() override {
        ++unregisters;
        if (error) return error;
        current = LoginItemStatus::NotRegistered;
        return std::nullopt;
    }
    LoginItemStatus current = LoginItemStatus::NotRegistered;
    std::optional<std::string> error;
    int registers = 0;
    int unregisters = 0;
};

}  // namespace glucolamp::fake
