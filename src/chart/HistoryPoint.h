#pragma once

#include "platform/Types.h"

namespace glucolamp {

// One measurement of the history: when it was taken and the sugar value.
struct HistoryPoint {
    Time time = 0;
    double value = 0;
    bool operator==(const HistoryPoint&) const = default;
};

}  // namespace glucolamp
