#pragma once

#include <QString>

class QRegion;
class QWidget;

// What Qt does not offer for the badge's window on X11, over the application's own xcb
// connection. Elsewhere (offscreen, Wayland) each is a no-op with the natural answer.
namespace glucolamp::X11Window {

// Whether a compositing manager owns the _NET_WM_CM_Sn selection; true off X11, where
// translucent windows always work.
bool compositing();

// Marks a window that is not yet mapped as on every desktop, sticky and skipped by the taskbar
// and pager. The window manager drops these when a window is withdrawn: call it before every
// showing.
void keepOnAllDesktops(QWidget& window);

// Cuts a shown window to a region in device pixels (X pixels), finer than a widget's mask, which
// a scaled screen applies in whole logical pixels; an empty region takes the cut away. False off
// X11 or for a window not yet made.
bool setShape(QWidget& window, const QRegion& devicePixels);

// The name the window manager gives itself (_NET_WM_NAME on its _NET_SUPPORTING_WM_CHECK
// window); empty without one or off X11. "wlroots wm" is sway's XWayland.
QString managerName();

}  // namespace glucolamp::X11Window
