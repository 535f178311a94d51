#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glucolamp::sample {

struct Sample {
    std::int64_t ts = 0;  // seconds since 1970
    double value = 0;     // mmol/L, one decimal
};

struct CurrentReading {
    Sample sample;
    std::string arrow, status, trend, phrase;
    double dayMax = 0;
};

// A believable day of a sensor worn with type 1 diabetes, in the local time zone: a low in the
// small hours, the dawn rise, three meals with their fast rises and corrections, an afternoon
// walk that ends in an urgent low and a juice to climb out of it. Each calendar day shifts the
// meals a little and changes their size, so two days never look quite alike; the same moment
// always gives the same value.
class SimulatedDay {
public:
    static constexpr std::int64_t kStep = 300;  // one measurement every 5 minutes
    static constexpr double kLow = 3.9;
    static constexpr double kHigh = 10.0;

    // The last measurement at or before `now`.
    static std::int64_t measurementTime(std::int64_t now);
    Sample sampleAt(std::int64_t ts) const;
    CurrentReading current(std::int64_t now) const;
    // Every measurement of the last `hours` hours, oldest first.
    std::vector<Sample> history(std::int64_t now, int hours) const;

private:
    double level(std::int64_t t) const;
    double ratePerMinute(std::int64_t ts) const;
    double dayMax(std::int64_t ts) const;
};

}  // namespace glucolamp::sample
