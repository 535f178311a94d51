/*
 * Talks to the X server over the connection that X11::connection() hands out, and each function
 * asks for it first: null means no X11 and ends the call with a default answer. The functions that
 * change a window queue their requests and flush them before returning, so the change does not
 * wait for later traffic. Nothing is kept between calls, so each answer reflects the server at
 * that moment.
 */
#include "desktop/X11Window.h"

#include <xcb/shape.h>

#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/X11Connection.h"

namespace glucolamp::X11Window {

bool compositing() {
    xcb_connection_t* c = X11::connection();
    if (!c) return true;
    return X11::selectionOwned(c, "_NET_WM_CM_S" + std::to_string(X11::defaultScreenNumber()));
}

void keepOnAllDesktops(QWidget& window) {
    xcb_connection_t* c = X11::connection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // All bits set is the window manager convention for every desktop, not a desktop number.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, X11::atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    const xcb_atom_t stateProperty = X11::atom(c, "_NET_WM_STATE");
    // The property is replaced as a whole below, so the states already there are read first and
    // kept; only missing ones are added, and a repeated call makes no duplicates.
    std::vector<xcb_atom_t> states = X11::cardinals(c, id, stateProperty, XCB_ATOM_ATOM, 1024);
    for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t a = X11::atom(c, name);
        if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, stateProperty, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    xcb_flush(c);
}

bool setShape(QWidget& window, const QRegion& devicePixels) {
    xcb_connection_t* c = X11::connection();
    // The handle is tested before winId(), which would otherwise create the native window.
    if (!c || !window.windowHandle()) return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (devicePixels.isEmpty()) {
        // A mask of none restores the full rectangle; an empty rectangle list would leave nothing
        // of the window visible.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    } else {
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : devicePixels)
            rects.push_back(xcb_rectangle_t{static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                                            static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<uint32_t>(rects.size()), rects.data());
    }
    xcb_flush(c);
    return true;
}

QString managerName() {
    xcb_connection_t* c = X11::connection();
    if (!c) return {};
    const std::vector<uint32_t> check =
        X11::cardinals(c, X11::rootWindow(c), X11::atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (check.empty()) return {};
    const xcb_atom_t utf8 = X11::atom(c, "UTF8_STRING");
    // The length counts 32-bit units, so at most 256 bytes of the name are read.
    auto cookie = xcb_get_property(c, 0, check.front(), X11::atom(c, "_NET_WM_NAME"), utf8, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    QString name;
    // An absent property has format 0 and a failed request gives a null reply; both leave the name
    // empty.
    if (reply && reply->format == 8 && reply->type == utf8)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

}  // namespace glucolamp::X11Window
