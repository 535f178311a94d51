#include "linux/DesktopNotifier.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/ChildWithLine.h"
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
    notifier.post(Notification{"Сахар <b>низкий</b>", "<b>3,1</b> & «падает»", Urgency::Normal});
    notifier.post(Notification{"Сахар <b>низкий</b>", "<b>3,1</b> & «падает»", Urgency::Normal});

    const auto received = server.waitFor(2);
    ASSERT_EQ(received.size(), 2u);
    for (const auto& n : received) {
        EXPECT_EQ(n.appName, "Glucolamp");
        EXPECT_EQ(n.replacesId, 0);
        EXPECT_EQ(n.summary, "Сахар <b>низкий</b>");  // the summary is never markup
        EXPECT_EQ(n.body, GetParam().body);
        EXPECT_EQ(n.hints.at("sound-name"), "message-new-instant");
        EXPECT_EQ(n.byteHints, (std::map<std::string, int>{{"urgency", 1}})) << "normal, as a byte";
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
    notifier.post(Notification{"Никто не слышит", "первое", Urgency::Normal});
    ASSERT_TRUE(notifier.waitUntilSent(10s));

    NotificationRecorder server(bus.address());
    ASSERT_TRUE(server.ready());
    notifier.post(Notification{"Только заголовок", "", Urgency::Normal});
    ASSERT_TRUE(notifier.waitUntilSent(10s));
    const auto received = server.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "Только заголовок");
    EXPECT_EQ(received[0].body, "");
}

TEST_F(DesktopNotifications, UrgencyGoesOutAsTheFreedesktopByte) {
    NotificationRecorder server(bus.address());
    ASSERT_TRUE(server.ready());
    DesktopNotifier notifier(bus.address());
    notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical});
    notifier.post(Notification{"Сахар высокий", "12,1", Urgency::Normal});
    const auto received = server.waitFor(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].byteHints.at("urgency"), 2);
    EXPECT_EQ(received[1].byteHints.at("urgency"), 1);
}

TEST_F(DesktopNotifications, InvalidUtf8IsRepairedNotRefused) {
    NotificationRecorder server(bus.address());
    ASSERT_TRUE(server.ready());
    DesktopNotifier notifier(bus.address());
    notifier.post(Notification{"Сахар\xff", "3,1\xc3", Urgency::Normal});
    const auto received = server.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "Сахар\uFFFD");
    EXPECT_EQ(received[0].body, "3,1\uFFFD");
}

// What `dunstctl history` lists: the summary and the display timeout (microseconds) of each
// entry. dunst 1.9 does not list the urgency itself, but its default timeouts are the urgency's:
// 0 (kept until dismissed) for critical, 10 s for normal.
std::map<std::string, std::int64_t> dunstHistory() {
    std::map<std::string, std::int64_t> history;
    FILE* pipe = ::popen("dunstctl close-all && dunstctl history", "r");
    if (!pipe) return history;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.contains("data") || json["data"].empty()) return history;
    for (const auto& entry : json["data"][0])
        history[entry["summary"].value("data", "")] = entry["timeout"].value("data", std::int64_t{-1});
    return history;
}

// dunst, a real notification server, on the session bus and an X display of the test's own
// (tests/CMakeLists.txt runs this under tools/xvfb.sh and dbus-run-session): its history shows the
// urgency it understood.
TEST(DunstServer, KeepsTheUrgentLowCritical) {
    if (!std::getenv("GLUCOLAMP_DUNST")) GTEST_SKIP() << "runs under its own display and bus (ctest linux_dunst)";
    // dunst says nothing when ready: the line comes once it owns the notification name.
    test::ChildWithLine dunst({"/bin/bash", "-c",
                               "(gdbus wait --session --timeout 30 org.freedesktop.Notifications && echo ready) & "
                               "exec dunst -config /dev/null >/dev/null 2>&1"},
                              std::chrono::seconds(40));
    ASSERT_EQ(dunst.firstLine(), "ready");
    DesktopNotifier notifier;
    notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical});
    notifier.post(Notification{"Сахар высокий", "12,1", Urgency::Normal});
    ASSERT_TRUE(notifier.waitUntilSent(10s));
    std::map<std::string, std::int64_t> history;
    for (int i = 0; i < 100 && history.size() < 2; ++i) {
        history = dunstHistory();
        if (history.size() < 2) std::this_thread::sleep_for(100ms);  // dunst shows them in its own time
    }
    EXPECT_EQ(history,
              (std::map<std::string, std::int64_t>{{"⚠️ Срочно: сахар очень низкий", 0},
                                                   {"Сахар высокий", 10'000'000}}))
        << "the urgent low stays on screen until dismissed, the other goes after 10 s";
}

}  // namespace
}  // namespace glucolamp
