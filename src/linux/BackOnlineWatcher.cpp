/*
 * Runs one callback for two events: a default route appearing, and logind reporting the end of a
 * sleep. The network half listens from construction on, while the sleep half comes up in steps:
 * the constructor starts a connection, onConnected subscribes to the signal and onPrepareForSleep
 * filters it. The GLib callbacks carry a bare pointer to the watcher, so the destructor has to cut
 * them off before the object goes.
 */
#include "linux/BackOnlineWatcher.h"

#include <gio/gio.h>

#include <utility>

namespace glucolamp {

BackOnlineWatcher::BackOnlineWatcher(std::function<void()> back)
    : back_(std::move(back)), cancellable_(g_cancellable_new()), network_([this] { back_(); }) {
    // A connection of our own, made without blocking: a missing or hung system bus costs
    // nothing but this watcher's wake-ups.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    // With no address systemBus_ stays null, and the destructor then skips the bus cleanup.
    if (address) {
        g_dbus_connection_new_for_address(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable_, &BackOnlineWatcher::onConnected, this);
        g_free(address);
    }
}

BackOnlineWatcher::~BackOnlineWatcher() {
    g_cancellable_cancel(cancellable_);  // the connection's callback then does not touch us
    if (systemBus_) {
        g_dbus_connection_signal_unsubscribe(systemBus_, sleepSignal_);
        g_dbus_connection_close(systemBus_, nullptr, nullptr, nullptr);
        g_object_unref(systemBus_);
    }
    g_object_unref(cancellable_);
}

void BackOnlineWatcher::onConnected(GObject*, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
    if (!connection) {
        g_error_free(error);  // cancelled (the watcher is gone) or no system bus: nothing to watch
        return;
    }
    // Read only after the error return above, because a cancelled call can arrive when this
    // pointer no longer leads to a live watcher.
    auto* self = static_cast<BackOnlineWatcher*>(data);
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    // Keeps the reference that the finish call returned; the destructor drops it.
    self->systemBus_ = connection;
    self->sleepSignal_ = g_dbus_connection_signal_subscribe(
        connection, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
        "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &BackOnlineWatcher::onPrepareForSleep, self,
        nullptr);
}

void BackOnlineWatcher::onPrepareForSleep(GDBusConnection*, const char*, const char*, const char*, const char*,
                                          GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean goingToSleep = TRUE;
    g_variant_get(parameters, "(b)", &goingToSleep);
    // The signal comes twice per sleep: (true) beforehand is ignored, (false) after waking calls
    // back.
    if (!goingToSleep) static_cast<BackOnlineWatcher*>(data)->back_();
}

}  // namespace glucolamp
