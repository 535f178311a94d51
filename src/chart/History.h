#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "chart/HistoryPoint.h"

namespace glucolamp {

// The history answer as points, in the order the service gave them. Only an answer with status
// 200 is read. "points" converts as a whole or not at all: one element that is not an array, or
// one member that is not a finite number (a quoted number, null, a boolean), empties the whole
// list. Elements that hold other than exactly two numbers are skipped.
std::vector<HistoryPoint> historyFromAnswer(std::int64_t status, std::string_view body);

// The same for the body of a 200 answer.
std::vector<HistoryPoint> historyFromBody(std::string_view body);

}  // namespace glucolamp
