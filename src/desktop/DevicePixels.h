#pragma once

#include <QPoint>
#include <QRect>

class QScreen;

// Between X pixels (device pixels) and Qt's coordinates: Qt keeps each screen's origin in X
// pixels and divides what lies inside by the screen's device pixel ratio (QT_SCALE_FACTOR, a 2x
// screen).
namespace glucolamp::DevicePixels {

// A screen's rectangle in X pixels.
QRect geometry(const QScreen& screen);
// A point in X pixels on that screen, in Qt's coordinates.
QPoint toLogical(const QScreen& screen, QPoint native);
// A rectangle in X pixels on that screen, in Qt's coordinates.
QRect toLogical(const QScreen& screen, const QRect& native);

}  // namespace glucolamp::DevicePixels
