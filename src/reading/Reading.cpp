#include "reading/Reading.h"

#include <locale.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace glucolamp {
namespace {

locale_t posixLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isLeadingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string field(const Reading& reading, const std::string& key) {
    auto it = reading.find(key);
    return it == reading.end() ? std::string() : it->second;
}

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

std::string oneDecimalWithComma(double value) {
    std::array<char, 400> buffer{};  // room for the widest double in fixed notation
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    std::string text = ec == std::errc() ? std::string(buffer.data(), end) : std::string();
    if (auto dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
    return text;
}

Reading readingFromJson(const nlohmann::json& object) {
    Reading reading;
    for (const auto& [key, value] : object.items()) {
        if (value.is_null()) continue;
        if (value.is_string())
            reading.emplace(key, value.get<std::string>());
        else if (value.is_number_integer())
            reading.emplace(key, value.dump());
        else if (value.is_number_float())
            reading.emplace(key, numberText(value.get<double>()));
        else
            reading.emplace(key, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return reading;
}

std::optional<Reading> readingFromBody(std::string_view body) {
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return readingFromJson(parsed);
}

}  // namespace glucolamp
