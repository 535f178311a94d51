#pragma once

#include <string>
#include <string_view>

namespace glucolamp {

// The words of "status" and "trend" that the application compares with, in canonical composed
// form (NFC). Texts from the service are compared with them in that form too, so canonically
// equivalent texts count as equal: a "й" sent as "и" with a combining breve is the same letter.
// Comparisons are case-sensitive.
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

// Whether a text in canonical form contains a word.
inline bool contains(std::string_view canonicalText, std::string_view word) {
    return canonicalText.find(word) != std::string_view::npos;
}

}  // namespace glucolamp
