#pragma once

#include "platform/Types.h"

namespace glucolamp {

// The current time. Injected so that every rule that depends on minutes runs on a fake clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Time now() const = 0;
};

}  // namespace glucolamp
