/*
 * Builds the short texts that tell the user the value, its age and how long the server has been
 * silent. shortText() makes the title, and plainTitle() starts from it and adds an age only where
 * the title has none, so both use the same ten-minute threshold. tooltip() takes its words from
 * the reading's phrase, status or the last error. Time differences pass through truncatedToInt64()
 * before they become whole minutes.
 */
#include "reading/StatusTexts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "reading/ReadingBounds.h"

namespace glucolamp {
namespace {

constexpr const char* kNoValue = "—";
constexpr const char* kAgeSeparator = "·";
constexpr const char* kMinutesUnit = "м";
constexpr const char* kNoReadingPrefix = "Glucolamp: ";
constexpr const char* kSilentPrefix = "Нет связи с сервером ";
constexpr const char* kSilentMiddle = " мин. Последнее: ";
constexpr const char* kNoData = "нет данных";

constexpr std::int64_t kAgeShownAfterMinutes = 10;
constexpr std::int64_t kSilentAfterMinutes = 3;

}  // namespace

std::optional<std::int64_t> truncatedToInt64(double value) {
    // 2^63 is exact as a double; every finite double below it and at or above -2^63 truncates
    // into range.
    constexpr double kLimit = 9223372036854775808.0;
    // The finite check has to be there: nan compares false with both limits and would reach the
    // cast, which is undefined for it.
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::string oneDecimalWithComma(double value) {
    // The largest double has 309 digits before the point; with sign, point and one decimal that is
    // 312 characters.
    std::array<char, 400> buffer{};  // room for the widest double in fixed notation
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    std::string text = ec == std::errc() ? std::string(buffer.data(), end) : std::string();
    if (auto dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
    return text;
}

std::optional<std::int64_t> measurementAge(const Reading& data, Time now) {
    const auto ts = data.ts;
    if (!ts) return std::nullopt;
    const auto seconds = truncatedToInt64(now - *ts);
    if (!seconds) return std::nullopt;
    // From -59 to -1 seconds the division below already truncates to 0; only a minute or more
    // ahead needs this line.
    if (*seconds <= -60) return 0;
    return *seconds / 60;
}

std::string shortText(const Reading& data, Time now) {
    const auto value = shownValue(data);
    if (!value) return kNoValue;
    std::string text = oneDecimalWithComma(*value) + cutText(data.arrow, kMaxArrowCharacters);
    // Whole minutes are compared, so 10 min 59 s still shows no age and 11 min is the first that
    // does.
    if (const auto age = measurementAge(data, now); age && *age > kAgeShownAfterMinutes)
        text += kAgeSeparator + std::to_string(*age) + kMinutesUnit;
    return cutText(text, kMaxTitleCharacters);
}

std::string plainTitle(const Reading& data, DisplayState display, Time lastOk, Time now) {
    const std::string title = shortText(data, now);
    if (display != DisplayState::Stale || !data.value) return title;
    std::optional<std::int64_t> age = measurementAge(data, now);
    if (age && *age > kAgeShownAfterMinutes) return title;  // the title says it already
    if (lastOk > kNever) {
        // The larger wins: measured 4 minutes ago with the server silent for 7 gives 7. A negative
        // silence, after the clock was set back, is ignored.
        if (const auto silent = truncatedToInt64((now - lastOk) / 60); silent && *silent >= 0)
            age = age ? std::max(*age, *silent) : *silent;
    }
    if (!age) return title;
    return title + kAgeSeparator + std::to_string(*age) + kMinutesUnit;
}

std::string tooltip(const Reading& data, Time lastOk, const std::string& lastError, Time now) {
    // Never a bare "Glucolamp: ": an answer without a phrase says what it has, or that it has
    // nothing to say.
    if (data.empty()) return kNoReadingPrefix + (lastError.empty() ? std::string(kNoData) : lastError);
    const bool hasPhrase = !data.phrase.empty();
    const std::string phrase = hasPhrase ? data.phrase : !data.status.empty() ? data.status : std::string(kNoData);
    const auto minutes = truncatedToInt64((now - lastOk) / 60);
    // 179 seconds truncate to 2 minutes and keep the plain phrase; 180 give 3 and the silence
    // prefix.
    if (!minutes || *minutes < kSilentAfterMinutes) return hasPhrase ? phrase : kNoReadingPrefix + phrase;
    return kSilentPrefix + std::to_string(*minutes) + kSilentMiddle + phrase;
}

}  // namespace glucolamp
