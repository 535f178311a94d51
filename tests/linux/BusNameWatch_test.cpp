#include "linux/BusNameWatch.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/BusNameOwner.h"
#include "support/PrivateBus.h"
#include "support/SpinContext.h"

namespace glucolamp {
namespace {

constexpr const char* kName = "org.glucolamp.Glucolamp";

// A client of the bus that owns the name while it is connected.
struct Owner : test::BusNameOwner {
    explicit Owner(const std::string& address) : BusNameOwner(address, kName) {}
};

using test::spinUntil;

TEST(BusNameWatch, FollowsTheOwnerAsItComesAndGoes) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    auto first = std::make_unique<Owner>(bus.address());
    ASSERT_TRUE(first->owns());

    std::vector<bool> told;
    BusNameWatch watch(
        kName, [&](bool owned) { told.push_back(owned); }, bus.address());
    ASSERT_TRUE(spinUntil([&] { return told.size() == 1; }));
    EXPECT_TRUE(told[0]);

    first.reset();  // the desktop application ends (or crashes: the bus sees the same)
    ASSERT_TRUE(spinUntil([&] { return told.size() == 2; }));
    EXPECT_FALSE(told[1]);

    Owner second(bus.address());
    ASSERT_TRUE(second.owns());
    ASSERT_TRUE(spinUntil([&] { return told.size() == 3; }));
    EXPECT_TRUE(told[2]);
}

TEST(BusNameWatch, NoOwnerOrNoBusIsToldOnce) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    for (const std::string& address : {bus.address(), std::string("unix:path=/nonexistent/glucolamp-bus")}) {
        SCOPED_TRACE(address);
        std::vector<bool> told;
        BusNameWatch watch(
            kName, [&](bool owned) { told.push_back(owned); }, address);
        ASSERT_TRUE(spinUntil([&] { return !told.empty(); }));
        EXPECT_EQ(told, std::vector<bool>{false});
        // A few more turns: nothing else is said about a name that stays without an owner.
        for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
        EXPECT_EQ(told, std::vector<bool>{false});
    }
}

}  // namespace
}  // namespace glucolamp
