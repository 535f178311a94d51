#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace glucolamp {

// The current reading: the members of the service's answer that the application reads, made
// once from the answer. A member that is missing or null reads as nothing (a number) or the
// empty text; a number member sent as text is read with readNumber, a text member sent as a
// number holds its numberText.
struct Reading {
    // Whether the answer had any member that is not null. An answer without one ({}) shows as
    // no reading at all, like the empty reading held before the first answer.
    bool hasMembers = false;
    std::optional<double> value;  // "value": the sugar, in the service's unit
    std::optional<double> ts;     // "ts": when it was measured, in seconds since 1970 UTC
    std::optional<double> low;    // "low", "high": the target range
    std::optional<double> high;
    std::optional<double> dayMax;  // "day_max": the day's highest value
    std::string arrow;             // "arrow": the trend arrow shown after the value
    std::string status;            // "status": the state in words
    std::string trend;             // "trend": the direction in words
    std::string phrase;            // "phrase": a sentence that describes the reading

    bool empty() const { return !hasMembers; }
    bool operator==(const Reading&) const = default;
};

// One floating-point number as strtod reads it in the POSIX locale, filling the whole text
// (sign, fraction, exponent, hexadecimal, inf and nan accepted). Nothing for an empty text,
// leading whitespace or anything after the number. Independent of the process locale.
std::optional<double> readNumber(std::string_view text);

// A number as the shortest text that reads back to the same double; integral ones without a
// decimal point.
std::string numberText(double value);

// The answer object as a reading. Each member is first taken as text (nulls left out, strings
// unchanged, numbers as numberText, anything else as its JSON text), then the number members
// are read from that text with readNumber. Precondition: object.is_object().
Reading readingFromJson(const nlohmann::json& object);

// The body as a reading when it is a JSON text whose top level is an object.
std::optional<Reading> readingFromBody(std::string_view body);

}  // namespace glucolamp
