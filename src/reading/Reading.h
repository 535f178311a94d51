#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace glucolamp {

// The current reading: every non-null member of the service's answer, as text.
using Reading = std::map<std::string, std::string>;

// The value under a key; the empty string when the key is missing.
std::string field(const Reading& reading, const std::string& key);

// One floating-point number as strtod reads it in the POSIX locale, filling the whole text
// (sign, fraction, exponent, hexadecimal, inf and nan accepted). Nothing for an empty text,
// leading whitespace or anything after the number. Independent of the process locale.
std::optional<double> readNumber(std::string_view text);

// A number as the shortest text that reads back to the same double; integral ones without a
// decimal point.
std::string numberText(double value);

// "%.1f" as printf writes it in the POSIX locale, with a decimal comma: 5.43 gives "5,4".
std::string oneDecimalWithComma(double value);

// The answer object as a reading: nulls left out, strings unchanged, numbers as numberText,
// anything else as its JSON text. Precondition: object.is_object().
Reading readingFromJson(const nlohmann::json& object);

// Whether the value nests arrays or objects more than `limit` levels deep. Iterative, so that
// any depth can be checked before something recursive (writing the JSON out) meets it.
bool jsonNestsDeeperThan(const nlohmann::json& value, std::size_t limit);

// The body as a reading when it is a JSON text whose top level is an object.
std::optional<Reading> readingFromBody(std::string_view body);

}  // namespace glucolamp
