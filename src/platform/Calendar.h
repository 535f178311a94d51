#pragma once

#include <string>

#include "platform/Types.h"

namespace glucolamp {

// Wall-clock questions in the user's time zone.
class Calendar {
public:
    virtual ~Calendar() = default;
    // The hour of the day (0 to 23) at a time.
    virtual int hour(Time t) const = 0;
    // The time itself when its minute is 0, otherwise the next full hour after it.
    virtual Time withMinuteZero(Time t) const = 0;
    // "HH:mm", hours 00 to 23.
    virtual std::string formatHourMinute(Time t) const = 0;
};

}  // namespace glucolamp
