/*
 * Turns the strut properties of docks into the part of a screen they leave free. struts() walks
 * two levels of windows below the root, and appendStrut() makes bounded edges of what it finds
 * there. freeArea() then cuts one screen by those edges with plain arithmetic, without asking the
 * X server. Depths count from the root window's edges, not a screen's, so freeArea() needs the
 * root size that struts() reports along with the list.
 */
#include "desktop/X11WorkArea.h"

#include <algorithm>
#include <cstdlib>

#include "desktop/X11Connection.h"

namespace glucolamp::X11WorkArea {
namespace {

// Viewable means that the window and its ancestors are mapped. A window destroyed since it was
// listed gives no reply and counts as not viewable.
bool viewable(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool out = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return out;
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t* c, xcb_window_t window) {
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    std::vector<xcb_window_t> out;
    if (reply) {
        const xcb_window_t* data = xcb_query_tree_children(reply);
        // The children lie inside the reply, so they are copied out before it is freed.
        out.assign(data, data + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return out;
}

// The window's strut as reserved edges; nothing when it has none. A band reaches at least as far
// as where the window stands (`placed`, its top-level's place): i3 stacks a second dock below the
// first, whatever their struts say.
void appendStrut(xcb_connection_t* c, xcb_window_t window, xcb_atom_t partial, xcb_atom_t full, const QSize& root,
                 const QRect& placed, std::vector<ReservedEdge>& out) {
    // Twelve values: the depths at left, right, top and bottom, then a start and an end for each
    // side in the same order.
    std::vector<uint32_t> v = X11::cardinals(c, window, partial, XCB_ATOM_CARDINAL, 12);
    if (v.size() < 12) {
        const std::vector<uint32_t> four = X11::cardinals(c, window, full, XCB_ATOM_CARDINAL, 4);
        if (four.size() < 4) return;
        const auto h = static_cast<uint32_t>(std::max(0, root.height() - 1));
        const auto w = static_cast<uint32_t>(std::max(0, root.width() - 1));
        // The short form carries no spans, so each band takes its whole edge: on a 1920x1080 root,
        // 0 to 1079 at the sides and 0 to 1919 at top and bottom.
        v = {four[0], four[1], four[2], four[3], 0, h, 0, h, 0, w, 0, w};
    }
    using Side = ReservedEdge::Side;
    const Side sides[] = {Side::Left, Side::Right, Side::Top, Side::Bottom};
    for (int i = 0; i < 4; ++i) {
        // Outside input: bounded to the root window's size before any arithmetic.
        const int limit = (i < 2 ? root.width() : root.height());
        int thickness = static_cast<int>(std::min<uint32_t>(v[i], static_cast<uint32_t>(limit)));
        if (thickness <= 0) continue;
        if (placed.isValid()) {
            const int reach = i == 0   ? placed.left() + placed.width()
                              : i == 1 ? root.width() - placed.left()
                              : i == 2 ? placed.top() + placed.height()
                                       : root.height() - placed.top();
            // Where the window stands can deepen the band but not shrink it. On a root 1080 high,
            // a bottom dock with a strut of 20 placed at y = 1040 reaches 1080 - 1040 = 40, so 40
            // is reserved. The earlier cap keeps thickness within limit, as std::clamp requires of
            // its bounds.
            thickness = std::clamp(reach, thickness, limit);
        }
        const int span = (i < 2 ? root.height() : root.width());
        // Side i has its span at 4 + 2i and 5 + 2i, so the top's (i = 2) is at 8 and 9. An end
        // that lies before the start is kept here and gives an empty band, which freeArea() skips.
        const int start = static_cast<int>(std::min<uint32_t>(v[4 + 2 * i], static_cast<uint32_t>(span)));
        const int end = static_cast<int>(std::min<uint32_t>(v[5 + 2 * i], static_cast<uint32_t>(span)));
        out.push_back(ReservedEdge{sides[i], thickness, start, end});
    }
}

}  // namespace

bool published() {
    xcb_connection_t* c = X11::connection();
    if (!c) return true;
    const xcb_atom_t workArea = X11::atom(c, "_NET_WORKAREA");
    if (workArea == XCB_ATOM_NONE) return false;
    return !X11::cardinals(c, X11::rootWindow(c), workArea, XCB_ATOM_CARDINAL, 4).empty();
}

std::vector<ReservedEdge> struts(QSize* rootSize) {
    std::vector<ReservedEdge> out;
    xcb_connection_t* c = X11::connection();
    if (!c) return out;
    const xcb_window_t root = X11::rootWindow(c);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr);
    const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    // Stored before the empty check, so a root that could not be measured shows as an empty size;
    // without a connection the caller's value stays untouched.
    if (rootSize) *rootSize = size;
    if (size.isEmpty()) return out;
    const xcb_atom_t partial = X11::atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t full = X11::atom(c, "_NET_WM_STRUT");
    // A dock is a child of the root, or of the frame its window manager put it in (i3 does).
    for (const xcb_window_t top : childrenOf(c, root)) {
        if (!viewable(c, top)) continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
        // Without a reply the rectangle is invalid, and appendStrut() then relies on the strut's
        // depth alone.
        const QRect placed = g ? QRect(g->x, g->y, g->width, g->height) : QRect();
        std::free(g);
        appendStrut(c, top, partial, full, size, placed, out);
        // An inner window's own position is relative to its frame, so the frame's place in the
        // root is passed for it.
        for (const xcb_window_t inner : childrenOf(c, top)) appendStrut(c, inner, partial, full, size, placed, out);
    }
    return out;
}

// For a screen at (1920, 0) of 1920x1080 on a 3840x1080 root, a bottom edge 30 deep over 1920 to
// 3839 gives a band starting at y = 1050, and the result is 1920x1050. A screen at (0, 0) is not
// met by that band and stays whole.
QRect freeArea(const QRect& screen, const QSize& root, const std::vector<ReservedEdge>& edges) {
    // Edges exclusive on the far side: [left, right) x [top, bottom).
    int left = screen.left(), top = screen.top();
    int right = screen.left() + screen.width(), bottom = screen.top() + screen.height();
    for (const ReservedEdge& e : edges) {
        QRect band;
        switch (e.side) {
            // The span includes its end, hence the + 1: 0 to 1079 is 1080 pixels.
            case ReservedEdge::Side::Left: band = QRect(0, e.start, e.thickness, e.end - e.start + 1); break;
            case ReservedEdge::Side::Right:
                band = QRect(root.width() - e.thickness, e.start, e.thickness, e.end - e.start + 1);
                break;
            case ReservedEdge::Side::Top: band = QRect(e.start, 0, e.end - e.start + 1, e.thickness); break;
            case ReservedEdge::Side::Bottom:
                band = QRect(e.start, root.height() - e.thickness, e.end - e.start + 1, e.thickness);
                break;
        }
        // Tested against the whole screen, not what is left of it, so the order of the edges does
        // not change the result.
        if (band.isEmpty() || !band.intersects(screen)) continue;
        switch (e.side) {
            // Bands on the same side do not add up: the deepest one wins, so a dock listed twice
            // costs its space once.
            case ReservedEdge::Side::Left: left = std::max(left, band.left() + band.width()); break;
            case ReservedEdge::Side::Right: right = std::min(right, band.left()); break;
            case ReservedEdge::Side::Top: top = std::max(top, band.top() + band.height()); break;
            case ReservedEdge::Side::Bottom: bottom = std::min(bottom, band.top()); break;
        }
    }
    // Docks that leave nothing free are not believed: the whole screen stays.
    if (right <= left || bottom <= top) return screen;
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace glucolamp::X11WorkArea
