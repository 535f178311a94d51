#pragma once

class QWidget;

namespace glucolamp {

// What Qt does not offer for a badge window on X11, done over the application's own xcb
// connection. Elsewhere (offscreen, Wayland) each is a no-op with the natural answer.
class X11Desktop {
public:
    // Whether a compositing manager owns the _NET_WM_CM_Sn selection; true off X11, where
    // translucent windows always work.
    static bool compositing();
    // Marks a window that is not yet mapped as on every desktop, sticky and skipped by the
    // taskbar and pager (the window manager drops these when a window is withdrawn, so call it
    // before every showing).
    static void keepOnAllDesktops(QWidget& window);
};

}  // namespace glucolamp
