#pragma once

#include <QFont>

#include "platform/Types.h"

namespace glucolamp {

// A font on Qt: the application font's family, the size in pixels of the drawing surface (the
// unit the layouts are written in), the weight (Medium, DemiBold, Bold). Monospaced digits:
// Qt 6.4 cannot switch on a tabular-figures feature, so the family is kept when its digits
// already share one advance and the system's fixed-pitch font is used otherwise.
QFont qtFont(const Font& font);

}  // namespace glucolamp
