#pragma once

#include <optional>
#include <string>

namespace glucolamp {

enum class LoginItemStatus { NotRegistered = 0, Enabled = 1, RequiresApproval = 2, NotFound = 3 };

// Whether the application starts when the user logs in.
class LoginItems {
public:
    virtual ~LoginItems() = default;
    virtual LoginItemStatus status() = 0;
    // Nothing on success, otherwise the error's text.
    virtual std::optional<std::string> registerApp() = 0;
    virtual std::optional<std::string> unregisterApp() = 0;
};

}  // namespace glucolamp
