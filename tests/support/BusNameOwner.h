#pragma once

#include <gio/gio.h>

#include <string>

namespace glucolamp::test {

// A client of a bus that owns a well-known name (without queueing) for as long as it lives;
// the name goes with it at once.
class BusNameOwner {
public:
    BusNameOwner(const std::string& address, const char* name) {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!connection_) return;
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", name, 4u /* do not queue */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, nullptr);
        if (!reply) return;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        owns_ = result == 1;
    }
    ~BusNameOwner() {
        if (!connection_) return;
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    BusNameOwner(const BusNameOwner&) = delete;
    BusNameOwner& operator=(const BusNameOwner&) = delete;

    bool owns() const { return owns_; }
    GDBusConnection* connection() const { return connection_; }

private:
    GDBusConnection* connection_ = nullptr;
    bool owns_ = false;
};

}  // namespace glucolamp::test
