#pragma once

#include <optional>
#include <string>

namespace glucolamp {

// Whether the application starts when the user logs in.
class Autostart {
public:
    virtual ~Autostart() = default;
    virtual bool enabled() = 0;
    // Nothing on success, otherwise the error's text.
    virtual std::optional<std::string> enable() = 0;
    virtual std::optional<std::string> disable() = 0;
};

}  // namespace glucolamp
