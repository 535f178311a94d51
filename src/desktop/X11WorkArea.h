#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace glucolamp {

// What a dock window reserves along one edge of the root window (its strut), in X pixels: a
// band `thickness` deep from that edge, over the span [start, end] (inclusive) along it.
struct ReservedEdge {
    enum class Side { Left, Right, Top, Bottom };
    Side side = Side::Top;
    int thickness = 0;
    int start = 0;
    int end = 0;
    bool operator==(const ReservedEdge&) const = default;
};

// The work area on X11: what the window manager publishes, else what the docks reserve.
namespace X11WorkArea {

// Whether the window manager publishes a work area (_NET_WORKAREA); i3 does not. True off X11,
// where the toolkit's available geometry is all there is.
bool published();
// The struts (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT) of the mapped windows that reserve one,
// such as i3bar's dock window, and the root window's size, in X pixels.
std::vector<ReservedEdge> struts(QSize* rootSize = nullptr);
// What the reserved edges leave free of a screen's rectangle, in the root window's pixels. A band
// that does not reach the screen leaves it alone.
QRect freeArea(const QRect& screen, const QSize& root, const std::vector<ReservedEdge>& edges);

}  // namespace X11WorkArea
}  // namespace glucolamp
