#pragma once

#include <optional>

#include "reading/Reading.h"

namespace glucolamp {

// The chart's target range and day maximum as the current reading gives them; what is absent
// leaves the chart's own value as it was.
struct ChartBounds {
    struct Range {
        double low = 0;
        double high = 0;
        bool operator==(const Range&) const = default;
    };
    std::optional<Range> range;  // only when both "low" and "high" read as numbers
    std::optional<double> dayMax;
    bool operator==(const ChartBounds&) const = default;
};

// Numbers as readNumber reads them; an infinite or NaN value counts as not a number, since the
// chart cannot scale to it.
ChartBounds chartBounds(const Reading& reading);

}  // namespace glucolamp
