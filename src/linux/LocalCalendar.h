#pragma once

#include "platform/Calendar.h"

namespace glucolamp {

// The user's time zone as the C library knows it (TZ, else /etc/localtime), read afresh at
// every call, so a change of TZ is honoured at once.
//
// Supports: zones with daylight-saving changes and offsets that are not whole hours (the next
// full hour is the next moment whose local minute is 0, found in local time, not by adding
// hours in UTC).
// Does not support: calendars other than the Gregorian one.
class LocalCalendar : public Calendar {
public:
    int hour(Time t) const override;
    Time withMinuteZero(Time t) const override;
    std::string formatHourMinute(Time t) const override;
};

}  // namespace glucolamp
