#pragma once

#include <optional>
#include <string>

#include "platform/LoginItems.h"

namespace glucolamp {

// Launch at login, as the system's registry records it; nothing is kept of our own.
class LaunchAtLogin {
public:
    static constexpr const char* kFailureTitle = "Glucolamp";

    explicit LaunchAtLogin(LoginItems& items) : items_(items) {}

    // The menu's checkmark: on only when the login item is enabled.
    bool enabled();
    // Unregisters an enabled login item, registers it in any other status (approval still
    // wanted included). On failure, the body of the notification that reports it.
    std::optional<std::string> toggle();

private:
    LoginItems& items_;
};

}  // namespace glucolamp
