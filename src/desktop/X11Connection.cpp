/*
 * Wraps the xcb requests the X11 code shares, so that callers get plain values and never have to
 * free a reply. Each query waits for its answer, and a failed one turns into an empty or none
 * value. Nothing is cached; apart from connection() and defaultScreenNumber(), the functions need
 * a valid connection from the caller.
 */
#include "desktop/X11Connection.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <cstdlib>

namespace glucolamp::X11 {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const std::string& name, bool onlyIfExists) {
    auto cookie = xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return out;
}

int defaultScreenNumber() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // xcb_parse_display returns 0 on failure; host is then still null or ours to free.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
    std::free(host);
    return screen;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int n = defaultScreenNumber(); n > 0 && it.rem; --n) xcb_screen_next(&it);
    // For ":0.1" the loop steps once to the second screen. A number beyond the server's screens
    // runs the iterator out, and the first screen's root is used.
    return it.rem ? it.data->root : xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                uint32_t count) {
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, count);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<uint32_t> out;
    // An absent property has type none and format 0, so it fails here along with one of another
    // type.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes make four values.
        out.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

bool selectionOwned(xcb_connection_t* c, const std::string& name) {
    // Looking up without creating keeps a mere question from adding atoms to the server.
    const xcb_atom_t selection = atom(c, name, true);
    if (selection == XCB_ATOM_NONE) return false;  // nobody ever made the atom: nobody owns it
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

}  // namespace glucolamp::X11
