#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/types.h>

#include <csignal>

#include <cstddef>
#include <string>

// The session's keyring as a test sees it from outside the application, over D-Bus directly.
// Header-only: only test programs that link GIO (through glucolamp_linux) include it.
namespace glucolamp::test {

// Counts the items with these attributes, locked or not.
inline std::size_t keyringItemCount(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "service", service.c_str());
    g_variant_builder_add(&attributes, "{ss}", "account", account.c_str());
    GVariant* found = bus ? g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                        "org.freedesktop.Secret.Service", "SearchItems",
                                                        g_variant_new("(a{ss})", &attributes), G_VARIANT_TYPE("(aoao)"),
                                                        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)
                          : nullptr;
    std::size_t count = 0;
    if (found) {
        GVariant* unlocked = g_variant_get_child_value(found, 0);
        GVariant* locked = g_variant_get_child_value(found, 1);
        count = g_variant_n_children(unlocked) + g_variant_n_children(locked);
        g_variant_unref(unlocked);
        g_variant_unref(locked);
        g_variant_unref(found);
    } else {
        g_variant_builder_clear(&attributes);
    }
    if (error) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    if (bus) g_object_unref(bus);
    return count;
}

// The process that owns the keyring's bus name, or 0.
inline pid_t keyringDaemon() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return 0;
    GVariant* answer =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    guint32 pid = 0;
    if (answer) {
        g_variant_get(answer, "(u)", &pid);
        g_variant_unref(answer);
    }
    g_object_unref(bus);
    return static_cast<pid_t>(pid);
}

// The keyring daemon stopped while this lives: every call to it waits, as it does when the
// daemon is stuck behind a busy disk. Only in a session of the test's own.
class StoppedKeyring {
public:
    StoppedKeyring() : pid_(keyringDaemon()) {
        if (pid_ > 0 && ::kill(pid_, SIGSTOP) != 0) pid_ = 0;
    }
    ~StoppedKeyring() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }
    StoppedKeyring(const StoppedKeyring&) = delete;
    StoppedKeyring& operator=(const StoppedKeyring&) = delete;
    bool stopped() const { return pid_ > 0; }

private:
    pid_t pid_;
};

// Locks the login collection, the default one in the private session. Every test sharing the
// session's keyring would see it locked: lock only in a session of the test's own.
inline bool lockLoginKeyring() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariant* answer =
        bus ? g_dbus_connection_call_sync(
                  bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                  g_variant_new_parsed("([objectpath '/org/freedesktop/secrets/collection/login'],)"), nullptr,
                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)
            : nullptr;
    if (answer) g_variant_unref(answer);
    if (error) g_error_free(error);
    if (bus) g_object_unref(bus);
    return answer != nullptr;
}

}  // namespace glucolamp::test
