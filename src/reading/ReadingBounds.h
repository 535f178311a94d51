#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "reading/Reading.h"

namespace glucolamp {

// How much of the reading is shown: the value that can be a reading, and how long a text may be
// where it is drawn.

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
