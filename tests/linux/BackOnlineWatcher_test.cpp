#include "linux/BackOnlineWatcher.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "support/BusNameOwner.h"
#include "support/PrivateBus.h"
#include "support/SpinContext.h"

namespace glucolamp {
namespace {

// A logind of the test's own on a private bus that stands for the system bus: it owns
// org.freedesktop.login1 and sends PrepareForSleep as logind does around a suspend.
class FakeLogind {
public:
    FakeLogind(const std::string& address, const char* name = "org.freedesktop.login1") : owner_(address, name) {}
    bool ready() const { return owner_.owns(); }
    void prepareForSleep(bool goingToSleep) {
        g_dbus_connection_emit_signal(owner_.connection(), nullptr, "/org/freedesktop/login1",
                                      "org.freedesktop.login1.Manager", "PrepareForSleep",
                                      g_variant_new("(b)", goingToSleep), nullptr);
        g_dbus_connection_flush_sync(owner_.connection(), nullptr, nullptr);
    }

private:
    test::BusNameOwner owner_;
};

class BackOnlineWatching : public ::testing::Test {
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
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
        return test::spinUntil(done, context, limit);
    }
    // Lets what is on its way arrive, for checks that nothing came.
    void runFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) g_main_context_iteration(context, FALSE);
    }
    // Starts the watcher, counting its calls from zero once it is connected: that is
    // once its match rule is on the bus, and a wake it then hears proves it.
    void watch() {
        ASSERT_TRUE(logind.ready());
        watcher = std::make_unique<BackOnlineWatcher>([this] { ++calls; });
        ASSERT_TRUE(runUntil([&] {
            logind.prepareForSleep(false);
            runFor(std::chrono::milliseconds(50));
            return calls > 0;
        }));
        calls = 0;
    }

    test::PrivateBus systemBus;
    GMainContext* context = g_main_context_new();
    FakeLogind logind{systemBus.address()};
    int calls = 0;
    std::unique_ptr<BackOnlineWatcher> watcher;
};

TEST_F(BackOnlineWatching, ResumeFromSleepCallsBackAndGoingToSleepDoesNot) {
    ASSERT_NO_FATAL_FAILURE(watch());

    logind.prepareForSleep(true);
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(calls, 0) << "going to sleep is no wake";
    logind.prepareForSleep(false);
    EXPECT_TRUE(runUntil([&] { return calls == 1; }));
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(calls, 1) << "one resume, one callback";
}

TEST_F(BackOnlineWatching, OnlyLogindIsListenedTo) {
    FakeLogind stranger(systemBus.address(), "org.glucolamp.test.NotLogind");
    ASSERT_TRUE(stranger.ready());
    ASSERT_NO_FATAL_FAILURE(watch());
    stranger.prepareForSleep(false);
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(calls, 0);
}

// A network namespace of the test's own for the calling thread (and the commands it runs), so
// that routes can be added and removed as a network coming and going would; the thread's own
// namespace is put back afterwards.
class ScopedNetworkNamespace {
public:
    ScopedNetworkNamespace() : previous_(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
        if (previous_ >= 0 && ::unshare(CLONE_NEWNET) == 0)
            entered_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~ScopedNetworkNamespace() {
        if (entered_) ::setns(previous_, CLONE_NEWNET);
        if (previous_ >= 0) ::close(previous_);
    }
    bool entered() const { return entered_; }
    const std::string& error() const { return error_; }

private:
    int previous_;
    bool entered_ = false;
    std::string error_;
};

void ip(const std::string& arguments) {
    ASSERT_EQ(std::system(("ip " + arguments).c_str()), 0) << "ip " << arguments;
}

// The kernel's own routing table, changed with ip(8) as a network coming and going changes it.
TEST_F(BackOnlineWatching, ADefaultRouteWhereThereWasNoneCallsBackOnce) {
    ScopedNetworkNamespace namespace_;
    if (!namespace_.entered()) GTEST_SKIP() << "no network namespace of the test's own: " << namespace_.error();
    ip("link set lo up");
    DefaultRouteWatcher network([&] { ++calls; });
    EXPECT_FALSE(network.hasDefaultRoute());

    ip("route add default dev lo");
    EXPECT_TRUE(runUntil([&] { return calls == 1; })) << "the network came back";
    ip("route add default dev lo metric 100");
    ip("-6 route add default dev lo");
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(calls, 1) << "a second route is no return";

    ip("route del default dev lo");
    ip("route del default dev lo metric 100");
    runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(network.hasDefaultRoute()) << "the IPv6 one is left";
    ip("-6 route del default dev lo");
    EXPECT_TRUE(runUntil([&] { return !network.hasDefaultRoute(); }));
    EXPECT_EQ(calls, 1) << "losing the network is no wake";

    ip("-6 route add default dev lo");
    EXPECT_TRUE(runUntil([&] { return calls == 2; }));

    // A route found at the start is the state the watcher starts from, not a return.
    DefaultRouteWatcher later([&] { ++calls; });
    EXPECT_TRUE(later.hasDefaultRoute());
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(calls, 2);
}

TEST_F(BackOnlineWatching, WithoutASystemBusNothingHappensAndNothingHangs) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/glucolamp-test-bus", 1);
    {
        BackOnlineWatcher watcher([&] { ++calls; });
        runFor(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace glucolamp
