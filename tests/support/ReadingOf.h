#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "reading/Reading.h"

namespace glucolamp::test {

// An answer's members, each sent as a string.
using Members = std::vector<std::pair<std::string, std::string>>;

// The reading the App makes of an answer object with these members, all sent as strings: the
// text rules (what reads as a number, what as nothing) are the ones a real answer meets.
inline Reading readingOf(const Members& members) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, text] : members) object[key] = text;
    return readingFromJson(object);
}

}  // namespace glucolamp::test
