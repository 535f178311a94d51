#pragma once

#include "platform/Types.h"
#include "reading/Reading.h"

namespace glucolamp {

// What the colours of the title and the badge say about the reading.
enum class DisplayState { Stale, Low, High, Normal };

// A reading counts as out of date once more than this many seconds have passed since the
// server last answered well.
inline constexpr double kStaleAfterSeconds = 180;

// The first that applies: out of date, no reading, "нет данных" → stale; contains "низкий" →
// low; contains "высокий" → high; anything else (a missing status too) → normal.
DisplayState displayState(const Reading& data, Time lastOk, Time now);

// The title: monospaced digits, medium weight, the standard size, in the state's named colour.
TextStyle titleStyle(DisplayState state);

}  // namespace glucolamp
