#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

// The few xcb calls the X11 parts share, on the application's own connection to the X server.
namespace glucolamp::X11 {

// Qt's connection to the X server; none off X11.
xcb_connection_t* connection();
// The atom of the name; XCB_ATOM_NONE when the server does not know it (and, unless
// onlyIfExists, could not make it).
xcb_atom_t atom(xcb_connection_t* c, const std::string& name, bool onlyIfExists = false);
// The screen of $DISPLAY ("host:display.screen"), 0 when it names none.
int defaultScreenNumber();
xcb_window_t rootWindow(xcb_connection_t* c);
// A property of 32-bit values, as many as there are up to `count`; empty when absent.
std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                uint32_t count);
// Whether some client owns the selection of that name.
bool selectionOwned(xcb_connection_t* c, const std::string& name);

}  // namespace glucolamp::X11
