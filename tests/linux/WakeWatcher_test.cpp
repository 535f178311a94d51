#include "linux/WakeWatcher.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/ChildWithLine.h"
#include "support/PrivateBus.h"
#include "support/ScopedEnv.h"

namespace glucolamp {
namespace {

// A logind of the test's own on a private bus that stands for the system bus: it owns
// org.freedesktop.login1 and sends PrepareForSleep as logind does around a suspend.
class FakeLogind {
public:
    FakeLogind(const std::string& address, const char* name = "org.freedesktop.login1") {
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
    ~FakeLogind() {
        if (connection_) g_object_unref(connection_);
    }
    bool ready() const { return owns_; }
    void prepareForSleep(bool goingToSleep) {
        g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                      "PrepareForSleep", g_variant_new("(b)", goingToSleep), nullptr);
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }

private:
    GDBusConnection* connection_ = nullptr;
    bool owns_ = false;
};

class WakeWatching : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(systemBus.address().empty()) << "dbus-daemon did not start";
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address().c_str(), 1);
        g_main_context_push_thread_default(context);
    }
    void TearDown() override {
        watcher.reset();
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    // Runs the watcher's context until `done` holds or the limit passes.
    template <typename Done>
    bool runUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(context, FALSE);
        return done();
    }
    // Lets what is on its way arrive, for checks that nothing came.
    void runFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) g_main_context_iteration(context, FALSE);
    }
    // Starts the watcher, counting its calls in `wakes` from zero once it is connected: that is
    // once its match rule is on the bus, and a wake it then hears proves it.
    void watch() {
        ASSERT_TRUE(logind.ready());
        watcher = std::make_unique<WakeWatcher>([this] { ++wakes; });
        ASSERT_TRUE(runUntil([&] {
            logind.prepareForSleep(false);
            runFor(std::chrono::milliseconds(50));
            return wakes > 0;
        }));
        wakes = 0;
    }

    test::PrivateBus systemBus;
    GMainContext* context = g_main_context_new();
    FakeLogind logind{systemBus.address()};
    int wakes = 0;
    std::unique_ptr<WakeWatcher> watcher;
};

TEST_F(WakeWatching, ResumeFromSleepCallsBackAndGoingToSleepDoesNot) {
    ASSERT_NO_FATAL_FAILURE(watch());

    logind.prepareForSleep(true);
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(wakes, 0) << "going to sleep is no wake";
    logind.prepareForSleep(false);
    EXPECT_TRUE(runUntil([&] { return wakes == 1; }));
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(wakes, 1) << "one resume, one callback";
}

TEST_F(WakeWatching, OnlyLogindIsListenedTo) {
    FakeLogind stranger(systemBus.address(), "org.glucolamp.test.NotLogind");
    ASSERT_TRUE(stranger.ready());
    ASSERT_NO_FATAL_FAILURE(watch());
    stranger.prepareForSleep(false);
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(wakes, 0);
}

// NetworkManager as GLib's network monitor reads it: a process of its own (GLib asks it
// synchronously while the watcher is made), switched by the test.
class FakeNetworkManager {
public:
    explicit FakeNetworkManager(const std::string& address)
        : address_(address),
          server_({"/usr/bin/python3", std::string(GLUCOLAMP_SOURCE_DIR) + "/tests/support/fake_network_manager.py",
                   "--address=" + address}) {}
    bool ready() const { return server_.firstLine() == "ready"; }
    void set(bool up) {
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        ASSERT_NE(connection, nullptr);
        GVariant* reply =
            g_dbus_connection_call_sync(connection, "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
                                        "org.glucolamp.test.Network", "Set", g_variant_new("(b)", up), nullptr,
                                        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        EXPECT_NE(reply, nullptr);
        if (reply) g_variant_unref(reply);
        g_object_unref(connection);
    }

private:
    std::string address_;
    test::ChildWithLine server_;
};

// Wherever NetworkManager runs, GLib's monitor is its NetworkManager backend, which tells a
// change of connectivity by the network-available property alone.
TEST_F(WakeWatching, TheNetworkComingBackThroughNetworkManagerCallsBackOnce) {
    FakeNetworkManager network(systemBus.address());
    ASSERT_TRUE(network.ready());
    test::ScopedEnv backend("GIO_USE_NETWORK_MONITOR", "networkmanager");
    ASSERT_NO_FATAL_FAILURE(watch());
    const std::string monitor = G_OBJECT_TYPE_NAME(g_network_monitor_get_default());
    if (monitor != "GNetworkMonitorNM")
        GTEST_SKIP() << "GLib's monitor was made earlier in this process (" << monitor
                     << "); ctest runs each test in a process of its own";

    network.set(true);
    EXPECT_TRUE(runUntil([&] { return wakes == 1; })) << "the network came back";
    network.set(false);
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(wakes, 1) << "losing the network is no wake";
    network.set(true);
    EXPECT_TRUE(runUntil([&] { return wakes == 2; }));
}

TEST_F(WakeWatching, WithoutASystemBusNothingHappensAndNothingHangs) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/glucolamp-test-bus", 1);
    {
        WakeWatcher watcher([&] { ++wakes; });
        runFor(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(wakes, 0);
}

}  // namespace
}  // namespace glucolamp
