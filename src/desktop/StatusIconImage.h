#pragma once

#include <QImage>
#include <QPalette>
#include <QSize>
#include <QString>
#include <string>

#include "platform/Types.h"

namespace glucolamp {

// The tray icon's image for a title. On a square slot (the usual tray) it shows the value,
// the title up to its trend arrow (the whole title when it has no number, e.g. "—"); on a slot
// at least twice as wide as high, the whole title. The text is drawn in the state colour as it
// looks on a dark palette, on a dark rounded plate, so that it reads on dark and light panels
// alike; the font shrinks (and narrows down to 80 %) until the text fits.
class StatusIconImage {
public:
    static QImage render(const std::string& title, const TextStyle& style, QSize slot, double devicePixelRatio);
    // The part of the title a slot of that shape shows.
    static QString shownText(const std::string& title, QSize slot);
    // The palette the icons' colours are taken from: the dark plate's.
    static QPalette platePalette();
};

}  // namespace glucolamp
