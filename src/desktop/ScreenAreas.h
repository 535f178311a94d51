#pragma once

#include <QRect>
#include <vector>

#include "platform/BadgeWindow.h"

namespace glucolamp {

// Every screen with the part of it that panels and docks leave free, in Qt's coordinates, the
// main screen first; none without a screen. The free area is:
// - the toolkit's available geometry where the window manager publishes a work area;
// - under sway's XWayland, its visible workspace there (sway's bars are Wayland surfaces that X
//   clients cannot see);
// - else the screen less the docks' struts.
// The desktop is asked once for all the screens.
std::vector<ScreenArea> screenAreas();

}  // namespace glucolamp
