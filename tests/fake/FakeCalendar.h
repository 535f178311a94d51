/*
 * Does calendar arithmetic on plain seconds, shifting by the offset before rounding.
 */
#pragma once

#include <cmath>
#include <cstdio>

#include "platform/Calendar.h"

namespace glucolamp::fake {

// A time zone with a fixed offset from UTC and no daylight-saving changes.
class FakeCalendar : public Calendar {
public:
    explicit FakeCalendar(double utcOffsetSeconds = 0) : offset_(utcOffsetSeconds) {}
    int hour(Time t) const override {
        const double local = t + offset_;
        // Adding 24 before the last remainder keeps times before the epoch in range: local time -1
        // floors to hour -1, which becomes 23.
        return static_cast<int>(std::fmod(std::floor(local / 3600), 24.0) + 24) % 24;
    }
    Time withMinuteZero(Time t) const override {
        const double local = t + offset_;
        const double hourStart = std::floor(local / 3600) * 3600;
        // Within the first minute the time is returned unchanged; after that it moves to the next
        // full hour. With no offset, 3659 stays 3659 and 3660 becomes 7200.
        if (local - hourStart < 60) return t;
        return hourStart + 3600 - offset_;
    }
    std::string formatHourMinute(Time t) const override {
        const double local = t + offset_;
        const int minute = static_cast<int>(std::fmod(std::floor(local / 60), 60.0) + 60) % 60;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", hour(t), minute);
        return text;
    }

private:
    double offset_;
};

}  // namespace glucolamp::fake
