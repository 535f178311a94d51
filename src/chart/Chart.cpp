/*
 * Stores the chart's range and points, asking for a redraw after each.
 */
#include "chart/Chart.h"

namespace glucolamp {

void Chart::setHours(std::int64_t hours) {
    hours_ = hours;
    requestRedraw();
}

void Chart::setPoints(std::optional<std::vector<HistoryPoint>> points) {
    points_ = std::move(points);
    requestRedraw();
}

void Chart::requestRedraw() {
    if (onRedraw) onRedraw();
}

void Chart::chooseRange(std::int64_t hours) {
    if (hours == hours_) return;
    setHours(hours);
    setPoints(std::nullopt);
    // Calls a copy, which stays alive even if the callback replaces onRange.
    if (const auto callback = onRange) callback(hours);
}

}  // namespace glucolamp
