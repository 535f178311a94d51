#include "linux/LocalCalendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace glucolamp {
namespace {

// Sets TZ for one test and puts the old value back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

// Seconds since 1970 of a UTC date and time.
Time utc(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return static_cast<Time>(::timegm(&parts));
}

struct CalendarCase {
    const char* name;
    const char* zone;
    Time t;
    int hour;
    const char* hourMinute;
    Time minuteZero;
    friend void PrintTo(const CalendarCase& c, std::ostream* os) { *os << c.name; }
};

class LocalCalendarCases : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(LocalCalendarCases, HourFormatAndNextFullHour) {
    const auto& c = GetParam();
    ZoneScope zone(c.zone);
    LocalCalendar calendar;
    EXPECT_EQ(calendar.hour(c.t), c.hour);
    EXPECT_EQ(calendar.formatHourMinute(c.t), c.hourMinute);
    EXPECT_EQ(calendar.withMinuteZero(c.t), c.minuteZero);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalCalendarCases,
    ::testing::Values(
        // Moscow: UTC+3 all year.
        CalendarCase{"Moscow", "Europe/Moscow", utc(2027, 1, 15, 10, 25, 30), 13, "13:25", utc(2027, 1, 15, 11, 0)},
        CalendarCase{"MoscowMidnight", "Europe/Moscow", utc(2027, 1, 15, 21, 5), 0, "00:05", utc(2027, 1, 15, 22, 0)},
        // Minute 0 already: the time itself, seconds and fraction kept.
        CalendarCase{"MoscowOnTheHour", "Europe/Moscow", utc(2027, 1, 15, 10, 0, 30) + 0.25, 13, "13:00",
                     utc(2027, 1, 15, 10, 0, 30) + 0.25},
        // Berlin, 31 March 2024: 02:00 CET becomes 03:00 CEST.
        CalendarCase{"BerlinSpringForward", "Europe/Berlin", utc(2024, 3, 31, 0, 30), 1, "01:30",
                     utc(2024, 3, 31, 1, 0)},
        CalendarCase{"BerlinAfterSpringForward", "Europe/Berlin", utc(2024, 3, 31, 1, 0), 3, "03:00",
                     utc(2024, 3, 31, 1, 0)},
        // Berlin, 27 October 2024: 03:00 CEST becomes 02:00 CET; 02:30 comes twice.
        CalendarCase{"BerlinFallBackFirst", "Europe/Berlin", utc(2024, 10, 27, 0, 30), 2, "02:30",
                     utc(2024, 10, 27, 1, 0)},
        CalendarCase{"BerlinFallBackSecond", "Europe/Berlin", utc(2024, 10, 27, 1, 30), 2, "02:30",
                     utc(2024, 10, 27, 2, 0)},
        // Kolkata: UTC+5:30, so full local hours fall on half UTC hours.
        CalendarCase{"Kolkata", "Asia/Kolkata", utc(2027, 1, 15, 10, 0), 15, "15:30", utc(2027, 1, 15, 10, 30)},
        // Lord Howe, 6 October 2024: 02:00 (UTC+10:30) becomes 02:30 (UTC+11); no local 02:00.
        CalendarCase{"LordHoweHalfHourShift", "Australia/Lord_Howe", utc(2024, 10, 5, 15, 15), 1, "01:45",
                     utc(2024, 10, 5, 16, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalCalendar, FollowsAChangeOfZoneAtOnce) {
    LocalCalendar calendar;
    const Time t = utc(2027, 1, 15, 10, 0);
    {
        ZoneScope zone("Europe/Moscow");
        EXPECT_EQ(calendar.hour(t), 13);
    }
    {
        ZoneScope zone("UTC");
        EXPECT_EQ(calendar.hour(t), 10);
    }
}

}  // namespace
}  // namespace glucolamp
