/*
 * Fills the chart's bounds from one reading, where a missing or non-finite number leaves its bound
 * unset.
 */
#include "menu/ChartBounds.h"

#include <cmath>

namespace glucolamp {
namespace {

std::optional<double> finiteNumber(const Reading& reading, const char* key) {
    const auto value = readNumber(field(reading, key));
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

ChartBounds chartBounds(const Reading& reading) {
    ChartBounds bounds;
    const auto low = finiteNumber(reading, "low");
    const auto high = finiteNumber(reading, "high");
    // Both ends or neither: "low" without "high" sets no range, while "day_max" is still taken.
    if (low && high) bounds.range = ChartBounds::Range{*low, *high};
    bounds.dayMax = finiteNumber(reading, "day_max");
    return bounds;
}

}  // namespace glucolamp
