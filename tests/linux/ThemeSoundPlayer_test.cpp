#include "linux/ThemeSoundPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "linux/DesktopNotifier.h"
#include "support/ChildWithLine.h"
#include "support/NotificationRecorder.h"
#include "support/PrivateBus.h"
#include "support/SoundMonitor.h"

namespace glucolamp {
namespace {

using namespace std::chrono_literals;
using test::SoundMonitor;

// On a real sound server (tests/CMakeLists.txt runs these under with_sound_server.sh): what is
// heard, and how soon.
class SoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("GLUCOLAMP_SOUND_SERVER")) GTEST_SKIP() << "needs a sound server (ctest linux_sound)";
        ASSERT_TRUE(monitor.ready()) << "parec or pactl did not start";
    }
    // The delay from asking to the first sound, for the record: the test's output and its XML.
    void report(const char* what, SoundMonitor::Clock::time_point asked, SoundMonitor::Clock::time_point heard) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(heard - asked).count();
        std::printf("sound delay, %s: %lld ms\n", what, static_cast<long long>(ms));
        RecordProperty(std::string("delay_ms_") + what, std::to_string(ms));
    }
    SoundMonitor monitor;
};

TEST_F(SoundServer, EachAlertSoundIsHeardAsOneStream) {
    ThemeSoundPlayer player;
    const auto asked = SoundMonitor::Clock::now();
    player.play(AlertSound::Urgent);
    const auto heard = monitor.waitForSound();
    ASSERT_TRUE(heard) << "nothing but silence on the sink";
    report("player", asked, *heard);
    ASSERT_TRUE(player.waitUntilPlayed(10s));
    EXPECT_EQ(monitor.streams(), 1);
}

// A notification server on a private bus that does or does not play sounds itself.
struct ServerCase {
    const char* name;
    std::vector<std::string> capabilities;
    bool applicationPlays;
};
void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.name;
}

class EachRecordingServer : public SoundServer, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(EachRecordingServer, TheUrgentLowIsHeardOnce) {
    test::PrivateBus bus;
    test::NotificationRecorder server(bus.address(), {GetParam().capabilities, false});
    ASSERT_TRUE(server.ready());
    ThemeSoundPlayer player;
    DesktopNotifier notifier(player, bus.address());
    const auto asked = SoundMonitor::Clock::now();
    notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical,
                               AlertSound::Urgent, true});
    // Its sound, where the application plays it, was asked for before the notification went out.
    ASSERT_EQ(server.waitFor(1).size(), 1u);
    ASSERT_TRUE(player.waitUntilPlayed(10s));
    if (GetParam().applicationPlays) {
        const auto heard = monitor.waitForSound();
        ASSERT_TRUE(heard) << "nothing but silence on the sink";
        report(GetParam().name, asked, *heard);
        EXPECT_EQ(monitor.streams(), 1);
    } else {
        // Whatever the notifier had played was handed over before this marker: once the marker
        // is heard, every stream so far has been opened.
        player.play(AlertSound::Ordinary);
        ASSERT_TRUE(monitor.waitForSound());
        EXPECT_EQ(monitor.streams(), 1) << "only the marker: the server plays the notification's sound";
    }
    EXPECT_EQ(server.received().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, EachRecordingServer,
                         ::testing::Values(ServerCase{"NoSound", {"body", "actions"}, true},
                                           ServerCase{"Sound", {"body", "actions", "sound"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Real notification servers that play no sounds, on the session bus and the X display of the
// test run.
struct RealServer {
    const char* name;
    const char* command;
};
void PrintTo(const RealServer& c, std::ostream* os) {
    *os << c.name;
}

class EachRealServer : public SoundServer, public ::testing::WithParamInterface<RealServer> {};

TEST_P(EachRealServer, TheUrgentLowIsHeard) {
    // The server says nothing when ready: the line comes once it owns the notification name.
    test::ChildWithLine server({"/bin/bash", "-c",
                                std::string("(gdbus wait --session --timeout 30 org.freedesktop.Notifications && echo "
                                            "ready) & exec ") +
                                    GetParam().command + " >/dev/null 2>&1"},
                               40s);
    ASSERT_EQ(server.firstLine(), "ready");
    ThemeSoundPlayer player;
    DesktopNotifier notifier(player);
    const auto asked = SoundMonitor::Clock::now();
    notifier.post(Notification{"⚠️ Срочно: сахар очень низкий", "2,4", Urgency::Critical,
                               AlertSound::Urgent, true});
    const auto heard = monitor.waitForSound();
    ASSERT_TRUE(heard) << "nothing but silence on the sink";
    report(GetParam().name, asked, *heard);
    ASSERT_TRUE(player.waitUntilPlayed(10s));
    EXPECT_EQ(monitor.streams(), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, EachRealServer,
                         ::testing::Values(RealServer{"dunst", "dunst -config /dev/null"},
                                           RealServer{"xfce4_notifyd",
                                                      "/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp
