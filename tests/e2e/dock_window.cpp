// A stand-in panel for the end-to-end tests: a dock window along one edge of the root window
// that reserves its thickness (_NET_WM_STRUT_PARTIAL and _NET_WM_STRUT), as a panel or a bar
// does. Usage: glucolamp-test-dock top|bottom|left|right THICKNESS, or glucolamp-test-dock
// window 0 for an ordinary window as large as the screen, which a window manager tiles or stacks
// as any other (dialog 0: a dialog as large, which tiling window managers float). Prints the window's id once it is
// mapped; each line read from standard input is a new thickness (the panel grows or shrinks); end of input ends it.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return out;
}

struct Dock {
    xcb_connection_t* c;
    xcb_screen_t* screen;
    xcb_window_t window;
    std::string side;

    // The window's place and its strut for a thickness.
    void apply(uint32_t thickness) {
        const uint32_t w = screen->width_in_pixels, h = screen->height_in_pixels;
        uint32_t strut[12] = {};
        int32_t x = 0, y = 0;
        uint32_t width = w, height = h;
        if (side == "window" || side == "dialog") {
            thickness = 0;
        } else if (side == "top") {
            height = thickness;
            strut[2] = thickness, strut[8] = 0, strut[9] = w - 1;
        } else if (side == "bottom") {
            y = static_cast<int32_t>(h - thickness), height = thickness;
            strut[3] = thickness, strut[10] = 0, strut[11] = w - 1;
        } else if (side == "left") {
            width = thickness;
            strut[0] = thickness, strut[4] = 0, strut[5] = h - 1;
        } else {
            x = static_cast<int32_t>(w - thickness), width = thickness;
            strut[1] = thickness, strut[6] = 0, strut[7] = h - 1;
        }
        const uint32_t geometry[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), width ? width : 1,
                                     height ? height : 1};
        xcb_configure_window(
            c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            geometry);
        if (side == "window" || side == "dialog") {
            xcb_flush(c);
            return;
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            12, strut);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                            strut);
        xcb_flush(c);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glucolamp-test-dock top|bottom|left|right THICKNESS\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {0x607080, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const std::string kind = argv[1];
    const xcb_atom_t type = atom(c, kind == "window"   ? "_NET_WM_WINDOW_TYPE_NORMAL"
                                    : kind == "dialog" ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                       : "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    const char wmClass[] = "glucolamp-test-dock\0glucolamp-test-dock";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    Dock d{c, screen, window, argv[1]};
    d.apply(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    xcb_map_window(c, window);
    xcb_flush(c);
    // Mapped once the window manager has let it be.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) break;
    }
    std::cout << window << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        d.apply(static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10)));
        // Each change is answered once the server has it, so the test knows when to look.
        xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        std::free(sync);
        std::cout << "ok" << std::endl;
    }
    xcb_disconnect(c);
    return 0;
}
