#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "platform/BadgeWindow.h"

class QRegion;
class QScreen;
class QSocketNotifier;
class QWidget;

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

    // Cuts a shown window to a region given in device pixels (X pixels), finer than a widget's
    // mask, which a scaled screen applies in whole logical pixels; an empty region takes the cut
    // away. False off X11 or for a window not yet made.
    static bool setShape(QWidget& window, const QRegion& devicePixels);

    // Whether the window manager publishes a work area (_NET_WORKAREA); i3 does not. True off
    // X11, where the toolkit's available geometry is all there is.
    static bool publishesWorkArea();
    // The struts (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT) of the mapped windows that reserve
    // one, such as i3bar's dock window, and the root window's size, in X pixels.
    static std::vector<ReservedEdge> struts(QSize* rootSize = nullptr);
    // What the reserved edges leave free of a screen's rectangle, in the root window's pixels.
    // A band that does not reach the screen leaves it alone.
    static QRect freeArea(const QRect& screen, const QSize& root, const std::vector<ReservedEdge>& edges);
    // The part of each screen that panels and docks leave free, in Qt's coordinates and in the
    // screens' order: the toolkit's available geometry where the window manager publishes a work
    // area; under sway's XWayland, its visible workspace there (asked over $SWAYSOCK: its bars
    // are Wayland surfaces that X clients cannot see); else the screen less the docks' struts.
    // The desktop is asked once for all the screens.
    static std::vector<QRect> availableGeometries(const std::vector<const QScreen*>& screens);
    // Every screen with its free area as availableGeometries gives it, in Qt's coordinates, the
    // main screen first; none without a screen.
    static std::vector<ScreenArea> screenAreas();
    // A screen's rectangle in X pixels (device pixels), and a point in X pixels on that screen in
    // Qt's coordinates: Qt keeps each screen's origin in X pixels and divides what lies inside
    // by the screen's device pixel ratio (QT_SCALE_FACTOR, a 2x screen).
    static QRect nativeGeometry(const QScreen& screen);
    static QPoint toLogical(const QScreen& screen, QPoint native);
    // The rectangles of sway's visible workspaces, which leave out its bars and panels (Wayland
    // surfaces such as waybar, which X clients cannot see), asked over its IPC socket
    // ($SWAYSOCK). Empty without sway, or without a sound answer within a second.
    static std::vector<QRect> swayWorkspaces();
    // The name the window manager gives itself (_NET_WM_NAME on its _NET_SUPPORTING_WM_CHECK
    // window); empty without one or off X11. "wlroots wm" is sway's XWayland.
    static QString windowManagerName();

private:
    static double scale(const QScreen& screen);
};

// Calls back when a top-level window maps, unmaps or goes (a dock coming or going), once per
// burst of such events, on an X connection of its own. Does nothing off X11.
class DockWatcher : public QObject {
public:
    explicit DockWatcher(std::function<void()> changed);
    ~DockWatcher() override;

private:
    void read();

    std::function<void()> changed_;
    void* connection_ = nullptr;  // xcb_connection_t
    QSocketNotifier* notifier_ = nullptr;
    bool pending_ = false;
};

}  // namespace glucolamp
