#include "menu/MenuPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glucolamp {

namespace {

// The start along an edge: at `from`, pushed back into [low, high - length]; a length larger
// than the room keeps to `low`.
double along(double from, double length, double low, double high) {
    return std::max(low, std::min(from, high - length));
}

double distanceTo(Point p, const Rect& r) {
    const double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    const double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::hypot(dx, dy);
}

}  // namespace

const ScreenArea* screenOf(Point point, const std::vector<ScreenArea>& screens) {
    const ScreenArea* best = nullptr;
    double nearest = std::numeric_limits<double>::infinity();
    for (const ScreenArea& s : screens) {
        if (s.geometry.contains(point)) return &s;
        const double d = distanceTo(point, s.geometry);
        if (d < nearest) {
            nearest = d;
            best = &s;
        }
    }
    return best;
}

Rect menuArea(const ScreenArea& screen) {
    const Rect& free = screen.available;
    return free.width > 0 && free.height > 0 ? free : screen.geometry;
}

namespace {

bool inPanel(Point centre, const Rect& free) {
    return centre.y < free.minY() || centre.y >= free.maxY() || centre.x < free.minX() || centre.x >= free.maxX();
}

// Beside an anchor on the free area: the part below it, else the part above it, else the larger.
Rect roomBeside(double height, const Rect& anchor, double gap, const Rect& free) {
    const Rect below{free.minX(), anchor.maxY() + gap, free.width, std::max(0.0, free.maxY() - anchor.maxY() - gap)};
    const Rect above{free.minX(), free.minY(), free.width, std::max(0.0, anchor.minY() - gap - free.minY())};
    if (height <= below.height) return below;
    if (height <= above.height) return above;
    return below.height >= above.height ? below : above;
}

}  // namespace

Rect menuRoom(const Size& menu, const Rect& anchor, double gap, const std::vector<ScreenArea>& screens) {
    const ScreenArea* screen = screenOf(Point{anchor.midX(), anchor.midY()}, screens);
    if (!screen) return Rect{};
    const Rect free = menuArea(*screen);
    if (inPanel(Point{anchor.midX(), anchor.midY()}, free)) return free;
    return roomBeside(menu.height, anchor, gap, free);
}

Rect menuPlace(const Size& menu, const Rect& anchor, double gap, const std::vector<ScreenArea>& screens) {
    const Point centre{anchor.midX(), anchor.midY()};
    const ScreenArea* screen = screenOf(centre, screens);
    if (!screen) return Rect{anchor.minX(), anchor.maxY() + gap, menu.width, menu.height};
    const Rect free = menuArea(*screen);
    const double w = menu.width;
    const double h = menu.height;
    const double x = along(anchor.minX(), w, free.minX(), free.maxX());
    const double y = along(anchor.minY(), h, free.minY(), free.maxY());

    // In a panel: against the free area's edge on the panel's side. A corner outside on both
    // counts as the horizontal panel's, the usual kind.
    if (centre.y < free.minY()) return Rect{x, free.minY(), w, h};
    if (centre.y >= free.maxY()) return Rect{x, along(free.maxY() - h, h, free.minY(), free.maxY()), w, h};
    if (centre.x < free.minX()) return Rect{free.minX(), y, w, h};
    if (centre.x >= free.maxX()) return Rect{along(free.maxX() - w, w, free.minX(), free.maxX()), y, w, h};

    // On the free area: below the anchor, else above it, else where there is more room.
    const Rect room = roomBeside(h, anchor, gap, free);
    const double top = room.minY() > anchor.minY() ? room.minY() : room.maxY() - h;
    return Rect{x, along(top, h, free.minY(), free.maxY()), w, h};
}

}  // namespace glucolamp
