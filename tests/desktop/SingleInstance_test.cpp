#include "desktop/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <atomic>
#include <memory>

#include "desktop/QtTestApp.h"
#include "support/PrivateBus.h"

// One glucolamp per session, each start on a connection of its own to a bus of the test's own.
namespace glucolamp {
namespace {

QDBusConnection connectTo(const std::string& address) {
    static std::atomic<int> serial{0};
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("instance-test-%1").arg(serial.fetch_add(1)));
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    }
    test::PrivateBus bus;
};

TEST_F(SingleInstanceTest, ASecondStartFindsTheFirstAndShowsIt) {
    SingleInstance first(connectTo(bus.address()));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::Owned);
    int shown = 0;
    first.setShowHandler([&] { ++shown; });

    for (int start = 1; start <= 2; ++start) {  // every later start, not just one
        SingleInstance second(connectTo(bus.address()));
        EXPECT_EQ(second.claim(), SingleInstance::Claim::RunningElsewhere);
        EXPECT_TRUE(second.askRunningToShow());
        ASSERT_TRUE(test::spinUntil([&] { return shown == start; }));
    }
    EXPECT_EQ(first.claim(), SingleInstance::Claim::Owned);  // asking again changes nothing
}

// The first ends as the second arrives: the second's request goes nowhere, and it takes over.
TEST_F(SingleInstanceTest, WhenTheFirstHasGoneTheNextStartTakesTheName) {
    auto first = std::make_unique<SingleInstance>(connectTo(bus.address()));
    ASSERT_EQ(first->claim(), SingleInstance::Claim::Owned);
    SingleInstance second(connectTo(bus.address()));
    ASSERT_EQ(second.claim(), SingleInstance::Claim::RunningElsewhere);
    first.reset();
    EXPECT_FALSE(second.askRunningToShow());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::Owned);
}

// A Show that comes while the application is still being made is kept for its handler.
TEST_F(SingleInstanceTest, AShowBeforeTheHandlerIsSetIsKept) {
    SingleInstance first(connectTo(bus.address()));
    first.show();  // as the bus delivers it
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    int shown = 0;
    first.setShowHandler([&] { ++shown; });
    EXPECT_EQ(shown, 1);
    first.setShowHandler([&] { ++shown; });
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, WithoutABusThereIsNoGuarantee) {
    SingleInstance alone(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/glucolamp-bus"),
                                                       QStringLiteral("instance-test-nobus")));
    EXPECT_EQ(alone.claim(), SingleInstance::Claim::NoBus);
}

}  // namespace
}  // namespace glucolamp
