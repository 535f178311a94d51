#include "reading/ReadingBounds.h"

#include <utf8proc.h>

#include <cmath>

namespace glucolamp {

std::optional<double> shownValue(const Reading& reading) {
    const auto value = reading.value;
    if (!value || !std::isfinite(*value) || !(*value > 0) || *value > kMaxShownValue) return std::nullopt;
    return value;
}

std::string cutText(std::string_view text, std::size_t maxCharacters) {
    static constexpr std::string_view kEllipsis = "…";
    // Each character takes at least one byte: a text no longer in bytes is short enough, and the
    // character tables are not touched for the usual titles.
    if (text.size() <= maxCharacters) return std::string(text);
    if (maxCharacters == 0) return std::string();
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_int32_t state = 0;
    utf8proc_int32_t previous = -1;
    std::size_t characters = 0;
    std::size_t keptBytes = 0;  // where the character that would be followed by "…" begins
    for (utf8proc_ssize_t at = 0; at < size;) {
        utf8proc_int32_t codePoint = -1;
        utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &codePoint);
        // A byte that does not begin a UTF-8 sequence counts as a character of its own.
        if (length <= 0) {
            length = 1;
            codePoint = -1;
        }
        const bool starts =
            previous < 0 || codePoint < 0 || utf8proc_grapheme_break_stateful(previous, codePoint, &state);
        if (codePoint < 0) state = 0;
        if (starts) {
            ++characters;
            if (characters == maxCharacters) keptBytes = static_cast<std::size_t>(at);
            if (characters > maxCharacters) return std::string(text.substr(0, keptBytes)) + std::string(kEllipsis);
        }
        previous = codePoint;
        at += length;
    }
    return std::string(text);
}

}  // namespace glucolamp
