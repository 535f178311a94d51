/*
 * Works out which part of each screen an X11 desktop leaves free, and sets window properties and
 * shapes through raw xcb requests. screenAreas orders the screens and asks availableGeometries,
 * which takes Qt's figures if the window manager publishes a work area, else sway's workspaces,
 * else the docks' struts cut away by freeArea. Struts are in X pixels and Qt's geometry is scaled,
 * so results pass through nativeGeometry and toLogical. DockWatcher listens on a connection of its
 * own and only signals that windows came or went; the figures are computed afresh on each call.
 */
#include "desktop/X11Desktop.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace glucolamp {

namespace {

// Null when Qt runs on another platform or before the application exists; the callers below test
// for that first.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Creates the atom if the server lacks it, so XCB_ATOM_NONE here means that the request failed,
// not that the name is unknown.
xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return out;
}

int defaultScreenNumber() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // Zero means that the display name could not be parsed; the first screen is then assumed.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
    std::free(host);
    return screen;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int n = defaultScreenNumber(); n > 0 && it.rem; --n) xcb_screen_next(&it);
    // A screen number past the end leaves the iterator empty, and the first screen's root serves
    // instead.
    return it.rem ? it.data->root : xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A property of 32-bit values, as many as there are up to `count`; empty when absent.
std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                uint32_t count) {
    // The count is in units of 32 bits, so 12 asks for at most 48 bytes. The property is read, not
    // deleted (the first 0).
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, count);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<uint32_t> out;
    // The type must match as well as the format: the server answers a type mismatch with the real
    // type and no data.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        out.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

// A property holding a list of atoms (xcb_atom_t is a 32-bit value).
std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    return cardinals(c, window, property, XCB_ATOM_ATOM, 1024);
}

bool viewable(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    // Viewable means that the window and all its ancestors are mapped; a window that vanished
    // meanwhile gives no reply and counts as hidden.
    const bool out = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return out;
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t* c, xcb_window_t window) {
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    std::vector<xcb_window_t> out;
    if (reply) {
        // The list belongs to the reply, so it is copied before the reply is freed.
        const xcb_window_t* data = xcb_query_tree_children(reply);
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
    std::vector<uint32_t> v = cardinals(c, window, partial, XCB_ATOM_CARDINAL, 12);
    // The partial form has twelve values: four thicknesses, then a start and end for each side.
    // Without it the older four-value form is widened to bands along the whole edge; the ends are
    // inclusive, so a root 1920 wide gives 0 to 1919.
    if (v.size() < 12) {
        const std::vector<uint32_t> four = cardinals(c, window, full, XCB_ATOM_CARDINAL, 4);
        if (four.size() < 4) return;
        const auto h = static_cast<uint32_t>(std::max(0, root.height() - 1));
        const auto w = static_cast<uint32_t>(std::max(0, root.width() - 1));
        v = {four[0], four[1], four[2], four[3], 0, h, 0, h, 0, w, 0, w};
    }
    using Side = ReservedEdge::Side;
    // In the order of the property's values: side i has its thickness at i and its range at 4 + 2i
    // and 5 + 2i, so Top (2) uses 8 and 9.
    const Side sides[] = {Side::Left, Side::Right, Side::Top, Side::Bottom};
    for (int i = 0; i < 4; ++i) {
        // Outside input: bounded to the root window's size before any arithmetic.
        const int limit = (i < 2 ? root.width() : root.height());
        int thickness = static_cast<int>(std::min<uint32_t>(v[i], static_cast<uint32_t>(limit)));
        if (thickness <= 0) continue;
        if (placed.isValid()) {
            // How far the band must reach from the root's edge to cover the window. A second dock
            // 24 high at y = 24 may claim only 24, but its reach is 24 + 24 = 48, and 48 is used.
            // The claim is the lower bound, so a window standing closer to the edge never shrinks
            // it.
            const int reach = i == 0   ? placed.left() + placed.width()
                              : i == 1 ? root.width() - placed.left()
                              : i == 2 ? placed.top() + placed.height()
                                       : root.height() - placed.top();
            thickness = std::clamp(reach, thickness, limit);
        }
        const int span = (i < 2 ? root.height() : root.width());
        // The range runs along the edge, so it is bounded by the other dimension. Comparing
        // unsigned keeps huge values from turning negative in the cast.
        const int start = static_cast<int>(std::min<uint32_t>(v[4 + 2 * i], static_cast<uint32_t>(span)));
        const int end = static_cast<int>(std::min<uint32_t>(v[5 + 2 * i], static_cast<uint32_t>(span)));
        out.push_back(ReservedEdge{sides[i], thickness, start, end});
    }
}

// Reads exactly `size` bytes within the bound; false on an error, an end or the bound.
bool readFully(int fd, char* out, std::size_t size) {
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return false;
        // Short reads are normal on a stream socket; the pointer and the remaining count move on
        // together.
        const ssize_t got = read(fd, out, size);
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

// Tells whether a compositing manager runs, by whether anyone owns the screen's _NET_WM_CM_S<n>
// selection. Off X11 there is no such selection to ask about, and the answer is true.
bool X11Desktop::compositing() {
    xcb_connection_t* c = connection();
    if (!c) return true;
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S" + std::to_string(defaultScreenNumber()));
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

void X11Desktop::keepOnAllDesktops(QWidget& window) {
    xcb_connection_t* c = connection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The EWMH value for a window on all desktops.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    const xcb_atom_t stateProperty = atom(c, "_NET_WM_STATE");
    // The write below replaces the whole list, so the states already set are read first and only
    // missing ones added; otherwise the others would be lost.
    std::vector<xcb_atom_t> states = atomList(c, id, stateProperty);
    for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t a = atom(c, name);
        if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, stateProperty, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // xcb only queues requests; without the flush these could wait in the buffer until something
    // else sends them.
    xcb_flush(c);
}

// True off X11 too, where Qt's own available geometry is the one to use. Only the presence of the
// root's property matters here, not its values.
bool X11Desktop::publishesWorkArea() {
    xcb_connection_t* c = connection();
    if (!c) return true;
    const xcb_atom_t workArea = atom(c, "_NET_WORKAREA");
    if (workArea == XCB_ATOM_NONE) return false;
    return !cardinals(c, rootWindow(c), workArea, XCB_ATOM_CARDINAL, 4).empty();
}

// Collects the edges claimed by docks, in X pixels of the whole root window. rootSize, if given,
// receives the size the edges are measured against; it stays untouched without a connection and
// becomes an empty size if the root cannot be read.
std::vector<ReservedEdge> X11Desktop::struts(QSize* rootSize) {
    std::vector<ReservedEdge> out;
    xcb_connection_t* c = connection();
    if (!c) return out;
    const xcb_window_t root = rootWindow(c);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr);
    const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    if (rootSize) *rootSize = size;
    if (size.isEmpty()) return out;
    const xcb_atom_t partial = atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t full = atom(c, "_NET_WM_STRUT");
    // A dock is a child of the root, or of the frame its window manager put it in (i3 does).
    for (const xcb_window_t top : childrenOf(c, root)) {
        if (!viewable(c, top)) continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
        // Relative to the root, as the window is its direct child. A failed reply gives an invalid
        // rectangle, and appendStrut then keeps the strut's own thickness.
        const QRect placed = g ? QRect(g->x, g->y, g->width, g->height) : QRect();
        std::free(g);
        appendStrut(c, top, partial, full, size, placed, out);
        // A dock inside a frame has coordinates relative to that frame, so the frame's place is
        // passed for it.
        for (const xcb_window_t inner : childrenOf(c, top)) appendStrut(c, inner, partial, full, size, placed, out);
    }
    return out;
}

// Cuts the reserved bands off one screen; screen, root and edges must all be in X pixels. With a
// screen of 1920x1080 at 0,0 and a top edge of thickness 30 from 0 to 1919, the band is 1920x30,
// top moves to 30 and 1920x1050 at 0,30 remains. Several bands on one side do not add up: the one
// reaching furthest counts.
QRect X11Desktop::freeArea(const QRect& screen, const QSize& root, const std::vector<ReservedEdge>& edges) {
    // Edges exclusive on the far side: [left, right) x [top, bottom).
    int left = screen.left(), top = screen.top();
    int right = screen.left() + screen.width(), bottom = screen.top() + screen.height();
    for (const ReservedEdge& e : edges) {
        QRect band;
        switch (e.side) {
            // Start and end are both inclusive, hence the + 1 in the band's length.
            case ReservedEdge::Side::Left: band = QRect(0, e.start, e.thickness, e.end - e.start + 1); break;
            case ReservedEdge::Side::Right:
                band = QRect(root.width() - e.thickness, e.start, e.thickness, e.end - e.start + 1);
                break;
            case ReservedEdge::Side::Top: band = QRect(e.start, 0, e.end - e.start + 1, e.thickness); break;
            case ReservedEdge::Side::Bottom:
                band = QRect(e.start, root.height() - e.thickness, e.end - e.start + 1, e.thickness);
                break;
        }
        // Struts are measured from the root's edges, not the screen's. With two screens of 1920
        // side by side, a right edge of 40 covers x 3800 to 3839 and must not narrow the left
        // screen.
        if (band.isEmpty() || !band.intersects(screen)) continue;
        switch (e.side) {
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

QRect X11Desktop::nativeGeometry(const QScreen& screen) {
    // Qt keeps a screen's top-left corner in X pixels and divides its size by the scale.
    const QRect logical = screen.geometry();
    // Only the size is scaled: a screen at 1920,0 with logical size 1280x720 and scale 1.5 becomes
    // 1920x1080, still at 1920,0.
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * scale(screen)).toSize());
}

QPoint X11Desktop::toLogical(const QScreen& screen, QPoint native) {
    const QPoint origin = screen.geometry().topLeft();
    // The inverse for a point: only the distance from the screen's corner is divided. At scale 2
    // and origin 1920,0, native 1920,60 becomes 1920,30.
    return origin + ((native - origin).toPointF() / scale(screen)).toPoint();
}

double X11Desktop::scale(const QScreen& screen) {
    // Callers divide by this, so a ratio of zero or less is replaced by 1.
    return screen.devicePixelRatio() > 0 ? screen.devicePixelRatio() : 1.0;
}

// Returns one rectangle per given screen, in the same order, in Qt's coordinates. Each starts as
// Qt's own answer and is replaced only where sway or the docks give a better one. The pointers
// must not be null.
std::vector<QRect> X11Desktop::availableGeometries(const std::vector<const QScreen*>& screens) {
    std::vector<QRect> out;
    for (const QScreen* screen : screens) out.push_back(screen->availableGeometry());
    if (!connection() || publishesWorkArea()) return out;
    // Asked of the desktop once for every screen: sway's XWayland has neither a work area nor
    // docks (sway itself says what its bars leave); elsewhere the docks' struts count.
    const bool sway = windowManagerName() == QLatin1String("wlroots wm");
    const std::vector<QRect> workspaces = sway ? swayWorkspaces() : std::vector<QRect>{};
    std::optional<std::vector<ReservedEdge>> edges;
    QSize root;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const QScreen& screen = *screens[i];
        // The first visible workspace that touches the screen is taken as its own; cutting it to
        // the screen keeps the result within bounds.
        const auto workspace = std::find_if(workspaces.begin(), workspaces.end(),
                                            [&](const QRect& w) { return w.intersects(screen.geometry()); });
        if (workspace != workspaces.end()) {
            out[i] = workspace->intersected(screen.geometry());
            continue;
        }
        // Read at most once per call, and only when a screen has no workspace. The optional tells
        // "not asked yet" from "asked, no docks".
        if (!edges) edges = struts(&root);
        if (edges->empty()) continue;
        const QRect native = nativeGeometry(screen);
        const QRect free = freeArea(native, root, *edges);
        const QRect logical(toLogical(screen, free.topLeft()), (QSizeF(free.size()) / scale(screen)).toSize());
        // Never larger than what Qt already reports, so rounding in the conversion cannot push the
        // area outside it.
        out[i] = logical.intersected(screen.availableGeometry());
    }
    return out;
}

// Limits the window's bounding shape to the region, given in device pixels relative to the window.
// False means that nothing was sent.
bool X11Desktop::setShape(QWidget& window, const QRegion& devicePixels) {
    xcb_connection_t* c = connection();
    // winId() would create a native window for a widget that has none yet; the handle is tested
    // first to avoid that.
    if (!c || !window.windowHandle()) return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (devicePixels.isEmpty()) {
        // A mask of none removes the shape, so an empty region gives back the full rectangular
        // window rather than hiding it.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    } else {
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : devicePixels)
            rects.push_back(xcb_rectangle_t{static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                                            static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
        // "Unsorted" promises the server nothing about the order of the rectangles; a false
        // promise of sorting could be answered with an error.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<uint32_t>(rects.size()), rects.data());
    }
    xcb_flush(c);
    return true;
}

std::vector<ScreenArea> X11Desktop::screenAreas() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    // The primary screen goes first whatever order Qt lists them in; free below follows the same
    // order, so one index serves both.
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

// Follows EWMH: the root names a check window, and that window carries the manager's name. Empty
// when either step fails, which availableGeometries treats as not sway.
QString X11Desktop::windowManagerName() {
    xcb_connection_t* c = connection();
    if (!c) return {};
    const std::vector<uint32_t> check =
        cardinals(c, rootWindow(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (check.empty()) return {};
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    // The length counts 32-bit units: 64 of them allow a name of up to 256 bytes.
    auto cookie = xcb_get_property(c, 0, check.front(), atom(c, "_NET_WM_NAME"), utf8, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    QString name;
    if (reply && reply->format == 8 && reply->type == utf8)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

DockWatcher::DockWatcher(std::function<void()> changed) : changed_(std::move(changed)) {
    // Without Qt on X11 the watcher stays idle and never calls back.
    if (!connection()) return;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and that too has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    // A connection of its own: watching the root's children on Qt's would hand Qt every
    // window's configure events as the root's.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, rootWindow(c), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { read(); });
}

DockWatcher::~DockWatcher() {
    // The notifier goes before the connection, because disconnecting closes the descriptor it
    // watches.
    delete notifier_;
    if (connection_) xcb_disconnect(static_cast<xcb_connection_t*>(connection_));
}

// Empties the queue each time the socket becomes readable, frees every event and boils the burst
// down to one flag. Moves and resizes also arrive under this event mask but do not count as a
// change.
void DockWatcher::read() {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    bool relevant = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        // The top bit only marks events sent by another client; it is masked off so that those
        // match as well.
        switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_DESTROY_NOTIFY:
            case XCB_REPARENT_NOTIFY: relevant = true; break;
            default: break;
        }
        std::free(event);
    }
    // A broken connection can leave the socket readable for good, and an enabled notifier would
    // then fire without end.
    if (xcb_connection_has_error(c)) {
        notifier_->setEnabled(false);
        return;
    }
    if (!relevant || pending_) return;
    // Once the burst is read: a window manager maps a dock's frame and the dock one after the other.
    pending_ = true;
    // Further events before the timer runs find pending_ set and add no second call. The flag is
    // cleared before the callback, so changes arriving from then on schedule a new one. With this
    // as context, the timer does nothing once the watcher is destroyed.
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        if (changed_) changed_();
    });
}

// The i3 IPC protocol: "i3-ipc", the payload's length and the message's type (native byte
// order), then the payload; GET_WORKSPACES is type 1.
std::vector<QRect> X11Desktop::swayWorkspaces() {
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused as well, since the last byte of sun_path must stay the NUL left by
    // the zeroing.
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    std::vector<QRect> out;
    char request[14] = {'i', '3', '-', 'i', 'p', 'c'};
    const uint32_t length = 0, type = 1;  // GET_WORKSPACES, no payload
    std::memcpy(request + 6, &length, 4);
    std::memcpy(request + 10, &type, 4);
    char header[14];
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        write(fd, request, sizeof request) == static_cast<ssize_t>(sizeof request) &&
        readFully(fd, header, sizeof header) && std::memcmp(header, "i3-ipc", 6) == 0) {
        uint32_t size = 0;
        std::memcpy(&size, header + 6, 4);
        QByteArray body(static_cast<qsizetype>(std::min<uint32_t>(size, 1 << 20)), '\0');
        // A body announced above 1 << 20 bytes is not read at all, as a cut-off JSON text could
        // not be parsed.
        if (size <= (1 << 20) && readFully(fd, body.data(), static_cast<std::size_t>(body.size()))) {
            for (const QJsonValue& workspace : QJsonDocument::fromJson(body).array()) {
                const QJsonObject o = workspace.toObject();
                const QJsonObject r = o.value("rect").toObject();
                const QRect rect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                                 r.value("height").toInt());
                // Workspaces hidden behind another on their output are left out, so the search by
                // screen meets only those on view.
                if (o.value("visible").toBool() && !rect.isEmpty()) out.push_back(rect);
            }
        }
    }
    close(fd);
    return out;
}

}  // namespace glucolamp
