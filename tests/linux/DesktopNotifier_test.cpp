#include "linux/DesktopNotifier.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/ChildWithLine.h"
#include "support/NotificationRecorder.h"
#include "support/PrivateBus.h"
#include "support/RecordingSoundPlayer.h"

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
    test::RecordingSoundPlayer sounds;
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
    DesktopNotifier notifier(sounds, bus.address());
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
    DesktopNotifier notifier(sounds, bus.address());
    notifier.post(Notification{"Никто не слышит", "первое", Urgency::Normal});
    // Nobody shows it, but it is heard: its sound plays as it goes to the bus.
    ASSERT_EQ(sounds.waitFor(1), std::vector<AlertSound>{AlertSound::Ordinary});

    NotificationRecorder server(bus.address());
    ASSERT_TRUE(server.ready());
    notifier.post(Notification{"Только заголовок", "", Urgency::Normal});
    const auto received = server.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "Только заголовок");
    EXPECT_EQ(received[0].body, "");
}

TEST_F(DesktopNotifications, UrgencyGoesOutAsTheFreedesktopByte) {
    NotificationRecorder server(bus.address());
    ASSERT_TRUE(server.ready());
    DesktopNotifier notifier(sounds, bus.address());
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
    DesktopNotifier notifier(sounds, bus.address());
    notifier.post(Notification{"Сахар\xff", "3,1\xc3", Urgency::Normal});
    const auto received = server.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "Сахар\uFFFD");
    EXPECT_EQ(received[0].body, "3,1\uFFFD");
}

// What goes to each kind of server for an ordinary alert and for the urgent low, and which
// sounds the application plays itself: exactly those that the server does not.
struct SoundCase {
    const char* name;
    NotificationRecorder::Options server;
    bool serverPlays;
    bool actionsShown;
};
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

class EachSoundServer : public DesktopNotifications, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(EachSoundServer, TheServerOrTheApplicationPlaysEachSoundNeverBoth) {
    NotificationRecorder server(bus.address(), GetParam().server);
    ASSERT_TRUE(server.ready());
    DesktopNotifier notifier(sounds, bus.address());
    notifier.post(Notification{"Сахар высокий", "12,1", Urgency::Normal});
    notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical,
                               AlertSound::Urgent, true});
    notifier.post(Notification{"Нет новых данных", "", Urgency::Normal, AlertSound::Ordinary, true});

    // Each sound is played before its notification goes out: once the server has all three,
    // every sound the application plays has been played.
    const auto received = server.waitFor(3);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].hints.at("sound-name"), "message-new-instant");
    EXPECT_EQ(received[1].hints.at("sound-name"), "alarm-clock-elapsed");
    EXPECT_EQ(received[2].hints.at("sound-name"), "message-new-instant");
    const std::vector<std::string> acknowledging{"default", "Понятно", "acknowledge", "Понятно"};
    EXPECT_TRUE(received[0].actions.empty());
    for (const auto& n : {received[1], received[2]})
        EXPECT_EQ(n.actions, GetParam().actionsShown ? acknowledging : std::vector<std::string>{}) << n.summary;

    const auto expected = GetParam().serverPlays
                              ? std::vector<AlertSound>{}
                              : std::vector<AlertSound>{AlertSound::Ordinary, AlertSound::Urgent, AlertSound::Ordinary};
    EXPECT_EQ(sounds.played(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, EachSoundServer,
    ::testing::Values(
        // GNOME Shell
        SoundCase{
            "PlaysSoundsShowsActions", {{"body", "body-markup", "sound", "actions", "persistence"}, false}, true, true},
        // Plasma, xfce4-notifyd, dunst
        SoundCase{"ShowsActionsOnly", {{"body", "body-markup", "actions"}, false}, false, true},
        SoundCase{"Neither", {{"body"}, false}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopNotifications, WithoutAServerTheSoundIsStillPlayed) {
    DesktopNotifier notifier(sounds, bus.address());
    notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical,
                               AlertSound::Urgent, true});
    EXPECT_EQ(sounds.waitFor(1), std::vector<AlertSound>{AlertSound::Urgent});
}

TEST_F(DesktopNotifications, CapabilitiesAreAskedOncePerServerAndAgainOfTheNextOne) {
    DesktopNotifier notifier(sounds, bus.address());
    {
        NotificationRecorder first(bus.address(), {{"body", "sound"}, false});
        ASSERT_TRUE(first.ready());
        for (const char* title : {"один", "два", "три"}) notifier.post(Notification{title, "", Urgency::Normal});
        const auto received = first.waitFor(3);
        ASSERT_EQ(received.size(), 3u);
        for (const auto& n : received) EXPECT_EQ(n.capabilitiesAsked, 1) << n.summary;
    }
    // Another server takes the name: it does not play sounds, so the application does.
    NotificationRecorder second(bus.address(), {{"body"}, false});
    ASSERT_TRUE(second.ready());
    notifier.post(Notification{"четыре", "", Urgency::Normal});
    notifier.post(Notification{"пять", "", Urgency::Normal});
    const auto received = second.waitFor(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].capabilitiesAsked, 1);
    EXPECT_EQ(received[1].capabilitiesAsked, 1);
    EXPECT_EQ(sounds.played(), (std::vector<AlertSound>{AlertSound::Ordinary, AlertSound::Ordinary}));
}

// Counts the handler's calls; the notifier calls it on its own thread.
class HandlerCalls {
public:
    std::function<void()> handler() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++calls_;
        };
    }
    int count() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    int calls_ = 0;
};

struct UserCase {
    const char* name;
    std::function<void(const NotificationRecorder&, std::uint32_t id)> act;
    bool acknowledges;
};
void PrintTo(const UserCase& c, std::ostream* os) {
    *os << c.name;
}

class EachUserAct : public DesktopNotifications, public ::testing::WithParamInterface<UserCase> {};

TEST_P(EachUserAct, OnlyTheUserSeeingTheUrgentLowAcknowledgesIt) {
    NotificationRecorder server(bus.address(), {{"body", "actions"}, false});
    ASSERT_TRUE(server.ready());
    DesktopNotifier notifier(sounds, bus.address());
    HandlerCalls calls;
    notifier.onAcknowledged(calls.handler());
    notifier.post(Notification{"Сахар высокий", "12,1", Urgency::Normal});
    notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical,
                               AlertSound::Urgent, true});
    // The server answers the urgent low with its id before it tells of the user's act below: the
    // notifier hears the id first.
    const auto received = server.waitFor(2);
    ASSERT_EQ(received.size(), 2u);

    // The same act on the ordinary notification never counts.
    GetParam().act(server, received[0].id);
    GetParam().act(server, received[1].id);
    // Servers close a notification after its action too: still one acknowledgement.
    ASSERT_TRUE(server.close(received[1].id, 2));
    // A barrier without waiting a fixed time: the server's signals reach the notifier in order,
    // before its answer to a later acknowledgeable notification, and the notification after that
    // is sent only once the notifier has handled them.
    notifier.post(Notification{"Нет новых данных", "", Urgency::Normal, AlertSound::Ordinary, true});
    notifier.post(Notification{"Сахар в норме", "", Urgency::Normal});
    ASSERT_EQ(server.waitFor(4).size(), 4u);
    EXPECT_EQ(calls.count(), GetParam().acknowledges ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Acts, EachUserAct,
    ::testing::Values(UserCase{"ClicksTheButton",
                               [](const auto& s, auto id) { ASSERT_TRUE(s.invokeAction(id, "acknowledge")); }, true},
                      UserCase{"ClicksTheNotification",
                               [](const auto& s, auto id) { ASSERT_TRUE(s.invokeAction(id, "default")); }, true},
                      UserCase{"DismissesIt", [](const auto& s, auto id) { ASSERT_TRUE(s.close(id, 2)); }, true},
                      // The close(2) that follows is then for a notification no longer shown: not counted.
                      UserCase{"LetsItExpire", [](const auto& s, auto id) { ASSERT_TRUE(s.close(id, 1)); }, false},
                      UserCase{"AnotherActionKey",
                               [](const auto& s, auto id) { ASSERT_TRUE(s.invokeAction(id, "snooze")); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopNotifications, AHungServerStillGetsTheAlertHeardAndCostsBoundedWaits) {
    NotificationRecorder server(bus.address(), {{"body", "sound", "actions"}, true});
    ASSERT_TRUE(server.ready());
    DesktopNotifier notifier(sounds, bus.address());
    for (int i = 0; i < 2; ++i)
        notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical,
                                   AlertSound::Urgent, true});
    EXPECT_EQ(sounds.waitFor(2), (std::vector<AlertSound>{AlertSound::Urgent, AlertSound::Urgent}));
    // The second goes out once the wait for the first one's answer has run out.
    EXPECT_EQ(server.waitFor(2, 15s).size(), 2u) << "each wait for the server is bounded";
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
    test::RecordingSoundPlayer sounds;
    DesktopNotifier notifier(sounds);
    notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical});
    notifier.post(Notification{"Сахар высокий", "12,1", Urgency::Normal});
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
