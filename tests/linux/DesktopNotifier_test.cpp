#include "linux/DesktopNotifier.h"

#include <gtest/gtest.h>

#include "support/NotificationRecorder.h"
#include "support/PrivateBus.h"

namespace glucolamp {
namespace {

using test::NotificationRecorder;
using test::PrivateBus;
using namespace std::chrono_literals;

// Each test on a bus of its own: the recorder owns the notification name there, and nothing
// installed on the machine can be started in its place.
class DesktopNotifications : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start"; }
    PrivateBus bus;
};

struct ServerCase {
    const char* name;
    NotificationRecorder::Options server;
    std::string body;  // as the server receives it
};
void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.name;
}

class EachServer : public DesktopNotifications, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(EachServer, EveryPostIsANewNotificationShownLiterally) {
    NotificationRecorder server(bus.address(), GetParam().server);
    ASSERT_TRUE(server.ready());
    DesktopNotifier notifier(bus.address());
    notifier.prepare();
    notifier.post("Сахар <b>низкий</b>", "<b>3,1</b> & «падает»");
    notifier.post("Сахар <b>низкий</b>", "<b>3,1</b> & «падает»");

    const auto received = server.waitFor(2);
    ASSERT_EQ(received.size(), 2u);
    for (const auto& n : received) {
        EXPECT_EQ(n.appName, "Glucolamp");
        EXPECT_EQ(n.replacesId, 0);
        EXPECT_EQ(n.summary, "Сахар <b>низкий</b>");  // the summary is never markup
        EXPECT_EQ(n.body, GetParam().body);
        EXPECT_EQ(n.hints.at("sound-name"), "message-new-instant");
        EXPECT_TRUE(n.actions.empty());
        EXPECT_EQ(n.expireTimeout, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, EachServer,
    ::testing::Values(
        ServerCase{"WithMarkup", {{"body", "body-markup"}, false}, "&lt;b&gt;3,1&lt;/b&gt; &amp; «падает»"},
        ServerCase{"PlainText", {{"body", "persistence"}, false}, "<b>3,1</b> & «падает»"},
        // No answer about markup: escaped, the safe reading.
        ServerCase{"NeverAnswers", {{"body"}, true}, "&lt;b&gt;3,1&lt;/b&gt; &amp; «падает»"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopNotifications, WithoutAServerAPostIsDroppedAndTheNextOneArrivesOnceThereIsOne) {
    DesktopNotifier notifier(bus.address());
    notifier.post("Никто не слышит", "первое");
    ASSERT_TRUE(notifier.waitUntilSent(10s));

    NotificationRecorder server(bus.address());
    ASSERT_TRUE(server.ready());
    notifier.post("Только заголовок", "");
    ASSERT_TRUE(notifier.waitUntilSent(10s));
    const auto received = server.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "Только заголовок");
    EXPECT_EQ(received[0].body, "");
}

TEST_F(DesktopNotifications, InvalidUtf8IsRepairedNotRefused) {
    NotificationRecorder server(bus.address());
    ASSERT_TRUE(server.ready());
    DesktopNotifier notifier(bus.address());
    notifier.post("Сахар\xff", "3,1\xc3");
    const auto received = server.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "Сахар\uFFFD");
    EXPECT_EQ(received[0].body, "3,1\uFFFD");
}

}  // namespace
}  // namespace glucolamp
