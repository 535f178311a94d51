/*
 * Lists the screens, main one first, each with its full rectangle and its free area. The free
 * areas start as Qt's available geometry and are refined per screen when no work area is
 * published, from sway's workspaces or else from the docks' struts. Both steps walk the same
 * ordered list, so equal indexes mean the same screen.
 */
#include "desktop/ScreenAreas.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "desktop/DevicePixels.h"
#include "desktop/SwayWorkspaces.h"
#include "desktop/X11Window.h"
#include "desktop/X11WorkArea.h"

namespace glucolamp {
namespace {

// The free areas of those screens, in their order.
std::vector<QRect> availableGeometries(const std::vector<const QScreen*>& screens) {
    std::vector<QRect> out;
    for (const QScreen* screen : screens) out.push_back(screen->availableGeometry());
    if (X11WorkArea::published()) return out;
    // sway's XWayland has neither a work area nor docks (sway itself says what its bars leave);
    // elsewhere the docks' struts count.
    const bool sway = X11Window::managerName() == QLatin1String("wlroots wm");
    const std::vector<QRect> workspaces = sway ? swayWorkspaces() : std::vector<QRect>{};
    // Fetched by the first screen that no workspace covers, then reused for the rest; root is
    // filled by the same call.
    std::optional<std::vector<ReservedEdge>> edges;
    QSize root;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const QScreen& screen = *screens[i];
        const auto workspace = std::find_if(workspaces.begin(), workspaces.end(),
                                            [&](const QRect& w) { return w.intersects(screen.geometry()); });
        if (workspace != workspaces.end()) {
            // A screen at 0,0 of 1920 x 1080 with a workspace at 0,30 of 1920 x 1050 gets the
            // workspace's rectangle.
            out[i] = workspace->intersected(screen.geometry());
            continue;
        }
        if (!edges) edges = X11WorkArea::struts(&root);
        // Without struts the toolkit's available geometry stands.
        if (edges->empty()) continue;
        const QRect free = X11WorkArea::freeArea(DevicePixels::geometry(screen), root, *edges);
        // The struts are applied in device pixels, so the result is converted to Qt's logical
        // coordinates before it is cut to the available geometry.
        out[i] = DevicePixels::toLogical(screen, free).intersected(screen.availableGeometry());
    }
    return out;
}

}  // namespace

std::vector<ScreenArea> screenAreas() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    std::vector<const QScreen*> ordered{primary};
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) ordered.push_back(screen);
    const std::vector<QRect> free = availableGeometries(ordered);
    const auto rect = [](const QRect& r) {
        return Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())};
    };
    std::vector<ScreenArea> out;
    for (std::size_t i = 0; i < ordered.size(); ++i)
        out.push_back(ScreenArea{rect(ordered[i]->geometry()), rect(free[i])});
    return out;
}

}  // namespace glucolamp
