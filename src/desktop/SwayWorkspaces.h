#pragma once

#include <QRect>
#include <vector>

namespace glucolamp {

// The rectangles of sway's visible workspaces, which leave out its bars and panels (Wayland
// surfaces such as waybar, which X clients cannot see), asked over its IPC socket ($SWAYSOCK).
// Empty without sway, or without a sound answer within a second.
std::vector<QRect> swayWorkspaces();

}  // namespace glucolamp
