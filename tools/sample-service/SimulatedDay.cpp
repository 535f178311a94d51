/*
 * Computes a glucose value for any moment as a base level plus two slow waves, a little noise and
 * the rise and fall of a day's events. level() does that sum, and the public methods put times on
 * the five-minute grid, sample it, and derive rate, status and wording from it. Nothing is stored:
 * what looks random is hashed from the day and a slot number, so threads may call in any order
 * without a lock and get the same values.
 */
#include "SimulatedDay.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace glucolamp::sample {
namespace {

// Something that moves the sugar: a meal, a dose, a walk. Its effect rises to `amount`
// after `peakMinutes` and fades after that.
struct Event {
    // Minutes after local midnight, before the day's shift: 465 is 07:45.
    int minuteOfDay;
    double amount;  // mmol/L at the peak; negative lowers
    // Must be above zero, as response() divides by it.
    double peakMinutes;
};

// Effects overlap and add up. An event's position picks its jitter slots, so inserting or
// reordering entries changes every later event's variation. With 100 entries or more the slots for
// size and for time would overlap.
constexpr Event kDay[] = {
    {130, -2.1, 50},   // a night low
    {270, 1.1, 120},   // the dawn rise
    {465, 4.3, 45},    // breakfast
    {630, 1.3, 35},    // a coffee and a biscuit
    {780, 6.3, 42},    // lunch: a fast climb into the high range
    {830, -2.0, 55},   // its correction
    {975, -2.9, 28},   // an afternoon walk: a fast fall into an urgent low
    {1015, 2.8, 25},   // juice
    {1150, 9.0, 48},   // dinner: very high
    {1210, -3.5, 65},  // its correction: a fast fall
    {1350, 1.0, 40},   // a late snack
};

constexpr double kBase = 5.7;

// Shifts and multiplications spread each input bit over the result, so neighbouring slots give
// unrelated numbers. Unsigned arithmetic wraps, which is defined behaviour.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// A repeatable number in [-1, 1] for a day and a slot.
double jitter(std::int64_t day, std::uint64_t slot) {
    const auto bits = mix(static_cast<std::uint64_t>(day) * 1000003ULL + slot);
    // The remainder runs from 0 to 20000: 0 gives -1, 10000 gives 0 and 20000 gives 1.
    return static_cast<double>(bits % 20001) / 10000.0 - 1.0;
}

double response(const Event& event, double minutesSince) {
    if (minutesSince <= 0) return 0;
    const double x = minutesSince / event.peakMinutes;
    // x * exp(1 - x) is exactly 1 at x = 1, so the peak equals the amount. Breakfast, 4.3 at 45
    // minutes, is still about 3.2 at 90.
    return event.amount * x * std::exp(1.0 - x);
}

// Local midnight of the day that holds t.
std::int64_t localMidnight(std::int64_t t) {
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm local{};
    localtime_r(&time, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Lets mktime work out whether summer time held at midnight, which can differ from t on the
    // day the clocks change.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

std::int64_t dayNumber(std::int64_t midnight) {
    const std::time_t time = static_cast<std::time_t>(midnight);
    std::tm local{};
    localtime_r(&time, &local);
    // 400 is more than the days of a year, so no two dates share a number; 1 January 2024 is
    // 809600. The numbers jump at New Year and serve only as seeds.
    return (local.tm_year + 1900) * 400 + local.tm_yday;
}

double effectsOfDay(std::int64_t midnight, std::int64_t t) {
    const auto day = dayNumber(midnight);
    double sum = 0;
    std::uint64_t index = 0;
    for (const auto& event : kDay) {
        Event shifted = event;
        // Changes the size by up to 12 percent either way: lunch, 6.3, lands between about 5.5 and
        // 7.1.
        shifted.amount *= 1.0 + 0.12 * jitter(day, 100 + index);
        const double shiftMinutes = 15.0 * jitter(day, 200 + index);
        const double start = static_cast<double>(midnight) + (event.minuteOfDay + shiftMinutes) * 60.0;
        // Events that have not started yet add zero, so no check for future ones is needed.
        sum += response(shifted, (static_cast<double>(t) - start) / 60.0);
        ++index;
    }
    return sum;
}

double roundedToTenth(double value) {
    return std::round(value * 10.0) / 10.0;
}

std::string statusOf(double value) {
    // Receives values already rounded to a tenth. The limits 3.9 and 10.0 themselves count as
    // normal, and 10.04 arrives as 10.0.
    if (value < 3.0) return "срочно низкий";
    if (value < SimulatedDay::kLow) return "низкий";
    if (value <= SimulatedDay::kHigh) return "норма";
    if (value <= 13.9) return "высокий";
    return "очень высокий";
}

struct Trend {
    const char* words;
    const char* arrow;
    const char* tail;
};

// Thresholds as sensors draw their arrows: 0.06 and 0.11 mmol/L per minute.
Trend trendOf(double rate) {
    // A rate of exactly 0.06 or -0.06 already counts as slow movement, so steady lies strictly
    // between them.
    if (rate >= 0.11) return {"быстро растёт", "↑", "и быстро растёт"};
    if (rate >= 0.06) return {"медленно растёт", "↗", "и понемногу растёт"};
    if (rate > -0.06) return {"стабильно", "→", "и держится ровно"};
    if (rate > -0.11) return {"медленно падает", "↘", "и понемногу снижается"};
    return {"быстро падает", "↓", "и быстро падает"};
}

std::string phraseOf(const std::string& status, const Trend& trend, double rate) {
    // Compares the very words statusOf() returns. A status reworded only there would fall through
    // to the last branch and be called very high.
    std::string start = status == "срочно низкий" ? "Сахар опасно низкий"
                        : status == "низкий"      ? "Сахар ниже нормы"
                        : status == "норма"       ? "Сахар в норме"
                        : status == "высокий"     ? "Сахар выше нормы"
                                                  : "Сахар очень высокий";
    // Stays empty when the value is already moving the right way: low but rising, or very high but
    // falling. A normal, steady value reads "Сахар в норме и держится ровно."
    std::string advice;
    if (status == "срочно низкий")
        advice = "срочно примите быстрые углеводы";
    else if (status == "низкий" && rate < 0.06)
        advice = "съешьте что-нибудь сладкое";
    else if (status == "очень высокий" && rate > -0.06)
        advice = "проверьте, не пропущена ли доза";
    return start + " " + trend.tail + (advice.empty() ? "" : " — " + advice) + ".";
}

}  // namespace

std::int64_t SimulatedDay::measurementTime(std::int64_t now) {
    // The second remainder makes this round down for times before 1970 too: 1000 gives 900 and
    // -100 gives -300.
    return now - ((now % kStep) + kStep) % kStep;
}

double SimulatedDay::level(std::int64_t t) const {
    const auto today = localMidnight(t);
    // One second before today's midnight lies in yesterday whatever its length, so days of 23 or
    // 25 hours work.
    const auto yesterday = localMidnight(today - 1);
    const double minutes = static_cast<double>(t - today) / 60.0;
    const double wobble = 0.35 * std::sin(minutes / 31.0) + 0.2 * std::sin(minutes / 11.0 + 1.3);
    // The slot is the five-minute step, so the noise stays constant within one.
    const double noise = 0.08 * jitter(dayNumber(today), static_cast<std::uint64_t>(t / kStep));
    // Yesterday is included because its late events, such as the 22:30 snack, still fade after
    // midnight.
    const double value = kBase + wobble + noise + effectsOfDay(yesterday, t) + effectsOfDay(today, t);
    return std::clamp(value, 2.2, 22.2);
}

Sample SimulatedDay::sampleAt(std::int64_t ts) const {
    return Sample{ts, roundedToTenth(level(ts))};
}

double SimulatedDay::ratePerMinute(std::int64_t ts) const {
    // Two steps are ten minutes, hence the division. Unrounded levels are used, since rounding to
    // a tenth could push a small rate over a threshold. A climb from 6.8 to 8.0 gives 0.12, a fast
    // rise.
    return (level(ts) - level(ts - 2 * kStep)) / 10.0;
}

double SimulatedDay::dayMax(std::int64_t ts) const {
    double highest = 0;
    // Adding kStep - 1 before rounding down gives the first measurement at or after midnight,
    // never one from the day before.
    for (auto t = measurementTime(localMidnight(ts) + kStep - 1); t <= ts; t += kStep)
        highest = std::max(highest, sampleAt(t).value);
    return highest;
}

CurrentReading SimulatedDay::current(std::int64_t now) const {
    CurrentReading reading;
    // Everything below describes this one measurement, so calls within the same five minutes
    // agree.
    reading.sample = sampleAt(measurementTime(now));
    const double rate = ratePerMinute(reading.sample.ts);
    const Trend trend = trendOf(rate);
    reading.status = statusOf(reading.sample.value);
    reading.trend = trend.words;
    reading.arrow = trend.arrow;
    reading.phrase = phraseOf(reading.status, trend, rate);
    reading.dayMax = std::max(dayMax(reading.sample.ts), reading.sample.value);
    return reading;
}

std::vector<Sample> SimulatedDay::history(std::int64_t now, int hours) const {
    const auto last = measurementTime(now);
    std::vector<Sample> samples;
    // Both ends are included: one hour gives 13 samples, 48 hours give 577.
    for (auto t = last - static_cast<std::int64_t>(hours) * 3600; t <= last; t += kStep) samples.push_back(sampleAt(t));
    return samples;
}

}  // namespace glucolamp::sample
