/*
 * Turns GLib's appeared and vanished callbacks into a single callback with a bool, both passing
 * through tell(), which drops repeats. For a bus at a given address the constructor connects
 * synchronously, so it blocks its caller until that succeeds or fails.
 */
#include "linux/BusNameWatch.h"

#include <gio/gio.h>

namespace glucolamp {

BusNameWatch::BusNameWatch(const std::string& name, std::function<void(bool)> changed, const std::string& busAddress)
    : changed_(std::move(changed)) {
    if (busAddress.empty()) {
        watch_ = g_bus_watch_name(G_BUS_TYPE_SESSION, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, appeared, vanished,
                                  this, nullptr);
        return;
    }
    connection_ = g_dbus_connection_new_for_address_sync(
        busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // On a failed connection the callback runs before the constructor returns, so it must not use
    // the watch being made; watch_ stays 0 and nothing more is reported.
    if (connection_)
        watch_ = g_bus_watch_name_on_connection(connection_, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, appeared,
                                                vanished, this, nullptr);
    else
        tell(false);
}

BusNameWatch::~BusNameWatch() {
    // No callback runs after this: GLib drops the ones not yet dispatched.
    if (watch_) g_bus_unwatch_name(watch_);
    if (connection_) g_object_unref(connection_);
}

void BusNameWatch::appeared(GDBusConnection*, const char*, const char*, void* self) {
    static_cast<BusNameWatch*>(self)->tell(true);
}

void BusNameWatch::vanished(GDBusConnection*, const char*, void* self) {
    static_cast<BusNameWatch*>(self)->tell(false);
}

void BusNameWatch::tell(bool owned) {
    // known_ lets a first answer of false through although owned_ already starts as false; a
    // second false is then dropped.
    if (known_ && owned == owned_) return;
    known_ = true;
    owned_ = owned;
    if (changed_) changed_(owned);
}

}  // namespace glucolamp
