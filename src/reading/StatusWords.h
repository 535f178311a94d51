#pragma once

#include <string>
#include <string_view>

namespace glucolamp {

// The words of "status" and "trend" that the application compares with. The service's own
// words pass through unchanged; these are the ones with a meaning here.
namespace words {
inline constexpr std::string_view kNoData = "нет данных";
inline constexpr std::string_view kUrgentLow = "срочно низкий";
inline constexpr std::string_view kLow = "низкий";
inline constexpr std::string_view kVeryHigh = "очень высокий";
inline constexpr std::string_view kHigh = "высокий";
inline constexpr std::string_view kNormal = "норма";
inline constexpr std::string_view kFallingFast = "быстро падает";
inline constexpr std::string_view kRisingFast = "быстро растёт";
}  // namespace words

// The text in canonical composed form (NFC). Text that is not valid UTF-8 comes back
// unchanged, so it still compares byte for byte.
std::string canonical(std::string_view text);

// Case-sensitive comparisons under which canonically equivalent texts are equal: a "й" sent
// as "и" with a combining breve is the same letter.
bool sameText(std::string_view a, std::string_view b);
bool containsText(std::string_view text, std::string_view word);

}  // namespace glucolamp
