#include "desktop/DockWatcher.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>

#include "desktop/X11Connection.h"

namespace glucolamp {

DockWatcher::DockWatcher(std::function<void()> changed) : changed_(std::move(changed)) {
    if (!X11::connection()) return;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    // A connection of its own: watching the root's children on Qt's would hand Qt every
    // window's configure events as the root's.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, X11::rootWindow(c), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { read(); });
}

DockWatcher::~DockWatcher() {
    delete notifier_;
    if (connection_) xcb_disconnect(static_cast<xcb_connection_t*>(connection_));
}

void DockWatcher::read() {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    bool relevant = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_DESTROY_NOTIFY:
            case XCB_REPARENT_NOTIFY: relevant = true; break;
            default: break;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(c)) {
        notifier_->setEnabled(false);
        return;
    }
    if (!relevant || pending_) return;
    // Once the burst is read: a window manager maps a dock's frame and the dock one after the
    // other.
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        if (changed_) changed_();
    });
}

}  // namespace glucolamp
