#include "linux/LocalCalendar.h"

#include <cmath>
#include <ctime>

namespace glucolamp {
namespace {

std::time_t wholeSeconds(Time t) {
    return static_cast<std::time_t>(std::floor(t));
}

std::tm local(std::time_t t) {
    // glibc's localtime_r does not look at TZ again after the first call; tzset does.
    tzset();
    std::tm parts{};
    localtime_r(&t, &parts);
    return parts;
}

}  // namespace

int LocalCalendar::hour(Time t) const {
    return local(wholeSeconds(t)).tm_hour;
}

Time LocalCalendar::withMinuteZero(Time t) const {
    const std::time_t seconds = wholeSeconds(t);
    const std::tm parts = local(seconds);
    if (parts.tm_min == 0) return t;
    // Usually the hour's start plus an hour; where the offset jumps by a fraction of an hour
    // that lands off the hour, so step minute by minute to the next local minute 0.
    const std::time_t startOfMinute = seconds - parts.tm_sec;
    std::time_t candidate = startOfMinute - parts.tm_min * 60 + 3600;
    if (candidate > startOfMinute && local(candidate).tm_min == 0) return static_cast<Time>(candidate);
    for (candidate = startOfMinute + 60; candidate <= startOfMinute + 3 * 3600; candidate += 60)
        if (local(candidate).tm_min == 0) return static_cast<Time>(candidate);
    return static_cast<Time>(startOfMinute - parts.tm_min * 60 + 3600);
}

std::string LocalCalendar::formatHourMinute(Time t) const {
    const std::tm parts = local(wholeSeconds(t));
    char text[16];
    std::strftime(text, sizeof text, "%H:%M", &parts);
    return text;
}

}  // namespace glucolamp
