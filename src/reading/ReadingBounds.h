#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "reading/Reading.h"

namespace glucolamp {

// What of the service's answer the application trusts, and how long a text may be where it is
// drawn. Pure rules, on the clock they are handed.

// How far ahead of the local clock a "ts" may lie and still be taken as the time of a
// measurement. Clocks kept by NTP agree within a second, and one left alone drifts a few
// seconds a day, so a real reading is never two minutes ahead; a later "ts" is a service's
// fault. A bound too tight only makes a machine whose clock is far behind accept every reading
// as it comes; a bound too loose lets one bad "ts" hold back the real readings for that long,
// which a reading every minute or five cannot afford. Two minutes keeps that hold to at most one
// or two sensor readings.
inline constexpr double kFutureToleranceSeconds = 120;

// The "ts" as a measurement time to order readings by: a finite number no more than the
// tolerance ahead of now. Nothing for a missing one, inf, nan, or one from the future.
std::optional<double> trustedMeasurementTime(const Reading& reading, Time now);

// Whether the "ts" is there but is not a time to trust (the future, inf, nan): such a reading
// is shown as it came, but never makes a later one count as older.
bool hasUntrustedMeasurementTime(const Reading& reading, Time now);

// The largest value shown. Meters and sensors report 0.6 to 33.3 mmol/L or 10 to 600 mg/dL and
// say "LO" or "HI" beyond; 1000 leaves room above every meter's range in either unit and keeps
// the shown number to at most six characters ("1000,0").
inline constexpr double kMaxShownValue = 1000;

// The "value" when it can be a glucose reading in either unit: finite, above 0, at most
// kMaxShownValue. Nothing otherwise (nan, inf, 0, negative, 1e308, a 30-digit number).
std::optional<double> shownValue(const Reading& reading);

// The most characters (user-perceived: a letter with its marks, an emoji with its modifiers)
// of a title in the status bar, on the badge and as the line's text. A value, an arrow and an
// age take about ten; a title this long still fits any panel.
inline constexpr std::size_t kMaxTitleCharacters = 24;
// The most characters of the trend arrow in a title, so that a long one leaves room for the age.
inline constexpr std::size_t kMaxArrowCharacters = 6;

// The text cut to at most maxCharacters user-perceived characters, the last of them "…" when
// anything was cut; never inside a character, always valid UTF-8 when the text was.
std::string cutText(std::string_view text, std::size_t maxCharacters);

}  // namespace glucolamp
