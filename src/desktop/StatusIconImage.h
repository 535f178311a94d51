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
// looks on a dark palette, on a dark rounded plate filling the slot, so that it reads on dark and
// light panels alike. Drawn for the slot's device pixels (slot × ratio; the image carries the
// ratio), never scaled: the digits take two thirds of the height on whole pixels, the glyphs are
// set by their ink with a pixel between them (the comma takes no more room than its ink), and
// they narrow (to under half their width, their strokes widened) before they get smaller.
class StatusIconImage {
public:
    static QImage render(const std::string& title, const TextStyle& style, QSize slot, double devicePixelRatio);
    // The part of the title a slot of that shape shows.
    static QString shownText(const std::string& title, QSize slot);
    // The palette the icons' colours are taken from: the dark plate's.
    static QPalette platePalette();
};

}  // namespace glucolamp
