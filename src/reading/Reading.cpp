#include "reading/Reading.h"

#include "net/JsonDepth.h"

#include <locale.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace glucolamp {
namespace {

locale_t posixLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Deeper than this, a member's JSON text is not written out: the writer recurses once per level,
// and a body nested a hundred thousand levels deep would overflow the stack.
constexpr std::size_t kMaxDescribedDepth = 64;

// The JSON text of an array or object; only its kind when it nests too deep to write out.
std::string describe(const nlohmann::json& value) {
    if (jsonNestsDeeperThan(value, kMaxDescribedDepth)) return value.is_array() ? "[…]" : "{…}";
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A member as text: strings unchanged, numbers as numberText, anything else as its JSON text.
std::string textOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) return numberText(value.get<double>());
    if (value.is_structured()) return describe(value);
    return value.dump();  // true or false
}

// A text member as the application shows it: a NUL (sent as \u0000) is dropped, since every
// layer below (D-Bus strings, C strings of the notification and tray libraries) would end the
// text there.
std::string withoutNul(std::string text) {
    std::erase(text, '\0');
    return text;
}

bool isLeadingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<double> readNumber(std::string_view text) {
    if (text.empty() || isLeadingSpace(text.front())) return std::nullopt;
    const std::string terminated(text);  // strtod needs a terminator; an inner NUL ends the number early
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, posixLocale());
    if (end == terminated.c_str() || end != terminated.c_str() + terminated.size()) return std::nullopt;
    return value;
}

std::string numberText(double value) {
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string();
}

Reading readingFromJson(const nlohmann::json& object) {
    Reading reading;
    for (const auto& [key, value] : object.items()) {
        if (value.is_null()) continue;
        reading.hasMembers = true;
        std::string text = textOf(value);
        if (key == "value")
            reading.value = readNumber(text);
        else if (key == "ts")
            reading.ts = readNumber(text);
        else if (key == "low")
            reading.low = readNumber(text);
        else if (key == "high")
            reading.high = readNumber(text);
        else if (key == "day_max")
            reading.dayMax = readNumber(text);
        else if (key == "arrow")
            reading.arrow = withoutNul(std::move(text));
        else if (key == "status")
            reading.status = withoutNul(std::move(text));
        else if (key == "trend")
            reading.trend = withoutNul(std::move(text));
        else if (key == "phrase")
            reading.phrase = withoutNul(std::move(text));
    }
    return reading;
}

std::optional<Reading> readingFromBody(std::string_view body) {
    const auto parsed = parseJsonWithin(body, kMaxAnswerDepth);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return readingFromJson(parsed);
}

}  // namespace glucolamp
