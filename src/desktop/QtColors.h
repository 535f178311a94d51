#pragma once

#include <QColor>
#include <QPalette>

#include "platform/Types.h"

namespace glucolamp {

// The named colours on a Qt palette: Text is the palette's window text, SecondaryText,
// GridLine and Button are that text faded, SelectedButton is the highlight, Low and High are
// fixed tones (brighter on a dark palette), TextOnPlate is white. sRGB colours pass through.
// The colour's alpha multiplies the named colour's own.
QColor qtColor(const Color& color, const QPalette& palette);

// True when the palette's window background is dark.
bool isDarkPalette(const QPalette& palette);

}  // namespace glucolamp
