/*
 * Works out where the badge window goes by rectangle arithmetic alone, keeping no state between
 * calls. A placed frame is first tested against the free areas; if none holds it whole, a home
 * screen is chosen by full geometry and the frame is clamped into that screen's free area. The
 * home screen lookup needs at least one screen, so its callers handle an empty list first.
 */
#include "badge/BadgePlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glucolamp {

namespace {

double overlap(const Rect& a, const Rect& b) {
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    // Both sides must be positive: for rectangles apart diagonally, two negative sides would
    // multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

bool inside(const Rect& frame, const Rect& area) {
    return frame.minX() >= area.minX() && frame.maxX() <= area.maxX() && frame.minY() >= area.minY() &&
           frame.maxY() <= area.maxY();
}

// From the frame's centre to the nearest point of the area.
double distance(const Rect& frame, const Rect& area) {
    const double dx = std::max({area.minX() - frame.midX(), 0.0, frame.midX() - area.maxX()});
    const double dy = std::max({area.minY() - frame.midY(), 0.0, frame.midY() - area.maxY()});
    return std::hypot(dx, dy);
}

// The screen the frame belongs to: the one it overlaps most, or the nearest.
const ScreenArea& homeScreen(const Rect& frame, const std::vector<ScreenArea>& screens) {
    const ScreenArea* best = &screens.front();
    double most = 0;
    for (const ScreenArea& s : screens) {
        const double o = overlap(frame, s.geometry);
        // Strictly greater, so the earlier screen wins a tie.
        if (o > most) {
            most = o;
            best = &s;
        }
    }
    if (most > 0) return *best;
    double nearest = std::numeric_limits<double>::infinity();
    for (const ScreenArea& s : screens) {
        const double d = distance(frame, s.geometry);
        if (d < nearest) {
            nearest = d;
            best = &s;
        }
    }
    return *best;
}

}  // namespace

Rect moveInside(const Rect& frame, const Rect& area) {
    Rect r = frame;
    // The max comes last, so the left edge wins: area 0 to 100 and width 120 give at most -20,
    // then 0.
    r.x = std::max(area.minX(), std::min(frame.x, area.maxX() - frame.width));
    r.y = std::max(area.minY(), std::min(frame.y, area.maxY() - frame.height));
    return r;
}

std::optional<double> badgeMaxWidth(const Rect& frame, const std::vector<ScreenArea>& screens) {
    if (screens.empty()) return std::nullopt;
    return homeScreen(frame, screens).available.width;
}

Rect badgePlace(const Rect& frame, bool placedByUser, const std::vector<ScreenArea>& screens) {
    if (screens.empty()) return frame;
    if (!placedByUser) {
        const Rect& free = screens.front().available;
        // A free area from 0 to 1920 and width 200 give x = 1920 - 60 - 200 = 1660.
        return Rect{std::max(free.minX(), free.maxX() - kBadgeFirstRightGap - frame.width),
                    free.minY() + kBadgeFirstTopGap, frame.width, frame.height};
    }
    return keptInFreeArea(frame, screens);
}

Rect keptInFreeArea(const Rect& frame, const std::vector<ScreenArea>& screens) {
    if (screens.empty()) return frame;
    // A frame straddling two free areas lies wholly in neither, so it gets moved.
    for (const ScreenArea& s : screens)
        if (inside(frame, s.available)) return frame;
    return moveInside(frame, homeScreen(frame, screens).available);
}

}  // namespace glucolamp
