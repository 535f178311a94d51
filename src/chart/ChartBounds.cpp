/*
 * Turns a reading's limits into chart bounds, dropping what is not finite.
 */
#include "chart/ChartBounds.h"

#include <cmath>

namespace glucolamp {
namespace {

std::optional<double> finite(std::optional<double> value) {
    // The empty check comes first, since dereferencing an empty optional is undefined.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

ChartBounds chartBounds(const Reading& reading) {
    ChartBounds bounds;
    const auto low = finite(reading.low);
    const auto high = finite(reading.high);
    if (low && high) bounds.range = ChartBounds::Range{*low, *high};
    bounds.dayMax = finite(reading.dayMax);
    return bounds;
}

}  // namespace glucolamp
