#pragma once

#include <QColor>
#include <QPalette>

#include "platform/Types.h"

namespace glucolamp {

// The named colours on a Qt palette: Label is the palette's window text, SecondaryLabel,
// Separator and QuaternaryLabel are that text faded, SelectedContentBackground is the
// highlight, SystemRed and SystemOrange are fixed tones (brighter on a dark palette), White is
// white. sRGB colours pass through. The colour's alpha multiplies the named colour's own.
QColor qtColor(const Color& color, const QPalette& palette);

// True when the palette's window background is dark.
bool isDarkPalette(const QPalette& palette);

}  // namespace glucolamp
