#pragma once

#include <optional>
#include <vector>

#include "platform/BadgeWindow.h"
#include "platform/Types.h"

namespace glucolamp {

// The badge's first place: its right edge this far inside the main screen's free area, its top
// this far below the free area's top.
inline constexpr double kBadgeFirstRightGap = 60;
inline constexpr double kBadgeFirstTopGap = 8;

// Where the badge stands on the screens as they are now, keeping its size.
// - Not placed by the user: at its first place on the main screen's (the first one's) free area,
//   so that a panel that appears or goes later moves it along; a badge too wide for that place
//   keeps to the free area's left edge.
// - Placed by the user: where it is while it lies wholly in the free area of some screen;
//   otherwise moved the shortest way into the free area of the screen it overlaps most (the
//   nearest one when it overlaps none): off a panel, back from a screen that went.
// - No screens: where it is.
Rect badgePlace(const Rect& frame, bool placedByUser, const std::vector<ScreenArea>& screens);

// The widest the badge may grow where it stands: the width of the free area of the screen it
// overlaps most (the nearest one when it overlaps none); nothing without screens.
std::optional<double> badgeMaxWidth(const Rect& frame, const std::vector<ScreenArea>& screens);

// The frame where it is while it lies wholly in some screen's free area; otherwise moved the
// shortest way into the free area of the screen it overlaps most. Without screens, unchanged.
Rect keptInFreeArea(const Rect& frame, const std::vector<ScreenArea>& screens);

// The frame moved the shortest way into the area; a frame larger than the area keeps to its
// left and top edges.
Rect moveInside(const Rect& frame, const Rect& area);

}  // namespace glucolamp
