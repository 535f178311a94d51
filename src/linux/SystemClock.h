#pragma once

#include "platform/Clock.h"

namespace glucolamp {

// The system's wall clock (it follows changes of the system time).
class SystemClock : public Clock {
public:
    Time now() const override;
};

}  // namespace glucolamp
