#include "chart/History.h"

#include "net/JsonDepth.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace glucolamp {
namespace {

// Every element an array, every member inside a finite number. A number too large for a double
// (1e400) is refused like a malformed one, so no infinity ever reaches the drawing.
bool allArraysOfNumbers(const nlohmann::json& points) {
    for (const auto& element : points) {
        if (!element.is_array()) return false;
        for (const auto& member : element)
            if (!member.is_number() || !std::isfinite(member.get<double>())) return false;
    }
    return true;
}

}  // namespace

std::vector<HistoryPoint> historyFromAnswer(std::int64_t status, std::string_view body) {
    if (status != 200) return {};
    return historyFromBody(body);
}

std::vector<HistoryPoint> historyFromBody(std::string_view body) {
    const auto json = parseJsonWithin(body, kMaxAnswerDepth);
    if (!json.is_object()) return {};  // also a parse error, which is discarded
    const auto points = json.find("points");
    if (points == json.end() || !points->is_array() || !allArraysOfNumbers(*points)) return {};

    std::vector<HistoryPoint> out;
    out.reserve(points->size());
    for (const auto& element : *points)
        if (element.size() == 2) out.push_back({element[0].get<double>(), element[1].get<double>()});
    return out;
}

}  // namespace glucolamp
