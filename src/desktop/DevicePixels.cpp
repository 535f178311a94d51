/*
 * Converts between X pixels and Qt's coordinates by scaling only the distance from a screen's
 * origin, which both systems share.
 */
#include "desktop/DevicePixels.h"

#include <QScreen>
#include <QSizeF>

namespace glucolamp::DevicePixels {
namespace {

double scale(const QScreen& screen) {
    return screen.devicePixelRatio() > 0 ? screen.devicePixelRatio() : 1.0;
}

}  // namespace

QRect geometry(const QScreen& screen) {
    const QRect logical = screen.geometry();
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * scale(screen)).toSize());
}

QPoint toLogical(const QScreen& screen, QPoint native) {
    const QPoint origin = screen.geometry().topLeft();
    // With the origin at (3840, 0) and a ratio of 2, native (4040, 100) lies (200, 100) inside and
    // becomes (3940, 50).
    return origin + ((native - origin).toPointF() / scale(screen)).toPoint();
}

QRect toLogical(const QScreen& screen, const QRect& native) {
    return QRect(toLogical(screen, native.topLeft()), (QSizeF(native.size()) / scale(screen)).toSize());
}

}  // namespace glucolamp::DevicePixels
