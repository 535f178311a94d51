#pragma once

#include <vector>

#include "platform/BadgeWindow.h"
#include "platform/Types.h"

namespace glucolamp {

// Between the badge and the menu that a click on it opens.
inline constexpr double kMenuGapFromBadge = 4;

// Where the status menu opens, in screen coordinates (top-left origin, y downwards).
//
// The anchor is what was clicked: the item's rectangle in a panel, the badge's frame, or a
// point (a 1 x 1 rectangle) where the host gave only the click's place. The menu stays on the
// screen that holds the anchor's centre (the nearest screen when none does), inside that
// screen's free area (the whole screen when it has no free area), and off the anchor:
// - anchor above the free area (a top panel): the menu hangs from the free area's top edge;
// - anchor below it (a bottom panel): the menu stands on its bottom edge;
// - anchor left or right of it (a side panel): the menu stands against that edge;
//   in these three the menu starts at the anchor along the panel, pushed back inside;
// - anchor inside the free area (the badge, a panel that reserves nothing): `gap` below the
//   anchor when it fits there, else `gap` above it when it fits there, else on the side with
//   more room; its left edge at the anchor's, pushed back inside.
// A menu larger than the free area keeps to the free area's left and top edges.
// No screens: at `gap` below the anchor's left corner.
Rect menuPlace(const Size& menu, const Rect& anchor, double gap, const std::vector<ScreenArea>& screens);

// The room the menu gets beside the anchor, as menuPlace chooses it: the free area for an anchor
// in a panel; on the free area, the part below the anchor (less the gap) or above it. A menu
// higher than its room must shrink to keep off the anchor. Empty without screens.
Rect menuRoom(const Size& menu, const Rect& anchor, double gap, const std::vector<ScreenArea>& screens);

// The screen whose area holds the point, else the one nearest to it; none without screens.
const ScreenArea* screenOf(Point point, const std::vector<ScreenArea>& screens);

// The part of the screen the menu may cover: its free area, or the whole screen when the free
// area is empty.
Rect menuArea(const ScreenArea& screen);

}  // namespace glucolamp
