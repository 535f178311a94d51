#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Types.h"
#include "reading/DisplayState.h"
#include "reading/Reading.h"

namespace glucolamp {

// The texts that show the state: the title of the status item and the badge, and the tooltip.
// Pure functions of the state and the clock.

// The age of the measurement ("ts") in whole minutes, never negative: a reading from the future
// is 0 minutes old. Nothing without a usable "ts", and nothing when the difference is not
// finite or does not fit a signed 64-bit integer ("ts" inf, nan, 1e300).
std::optional<std::int64_t> measurementAge(const Reading& data, Time now);

// The value with one decimal and a comma, the arrow, and the age once it exceeds 10 minutes
// ("5,4↗·12м"); "—" without a value that can be a reading (see shownValue). A long arrow is cut
// and the whole kept to kMaxTitleCharacters, each cut marked with "…".
std::string shortText(const Reading& data, Time now);

// The title for a host that shows it as bare text, without its colour: the title, and once the
// reading is out of date while the title does not yet say how old it is, its age in minutes
// ("5,4→·4м"): the larger of the measurement's age and the time since the server last answered
// well (either alone when the other is not known). Grey is what says "old" elsewhere; here the
// words must.
std::string plainTitle(const Reading& data, DisplayState display, Time lastOk, Time now);

// Without a reading, why ("Glucolamp: " and the last error, or "нет данных" when there was
// none); with one, its phrase (or "Glucolamp: " and the status, or "нет данных", when it has
// none), preceded by how long the server has been silent once that is 3 minutes or more.
std::string tooltip(const Reading& data, Time lastOk, const std::string& lastError, Time now);

// The value truncated toward zero, when it is finite and fits a signed 64-bit integer.
std::optional<std::int64_t> truncatedToInt64(double value);

// "%.1f" as printf writes it in the POSIX locale, with a decimal comma: 5.43 gives "5,4".
std::string oneDecimalWithComma(double value);

}  // namespace glucolamp
