// The desktop's services failing under the App: the notification server absent or hanging
// (posting returns at once, the poll and the command complete), the autostart folder unwritable
// (the one failure the user is told of, by a notification shown even with alerts switched off).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "linux/AutostartEntry.h"
#include "linux/DesktopNotifier.h"
#include "linux/FilePermissions.h"
#include "support/HungBusPeer.h"
#include "support/NotificationRecorder.h"
#include "support/PrivateBus.h"
#include "support/RecordingSoundPlayer.h"
#include "support/TempFolder.h"

namespace glucolamp {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// Far beyond what handing a notification over may take, and short of one call left to D-Bus's
// own 25 s time-out.
constexpr auto kHangLimit = 10s;

// The App on fakes but for the real notifier, on a bus of the test's own, and the real
// autostart entry in a folder of the test's own.
class DesktopFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start"; }
    // Work still queued holds the App; it goes while the notifier it calls on its way out exists.
    void TearDown() override {
        fake.work.dropAll();
        fake.main.dropAll();
    }

    // Runs the App's work on a thread of its own so that a hang shows; false if it hung.
    bool returns(const std::function<void()>& work) {
        auto done = std::async(std::launch::async, work);
        return done.wait_for(kHangLimit) == std::future_status::ready;
    }
    void pollALowReading() {
        fake.settings.setToken("t0ken");
        fake.processes.setScript([](const ChildRun&) {
            return std::string(
                       R"({"value":3.1,"arrow":"↓","status":"низкий","phrase":"Сахар низкий","ts":1799999990})") +
                   "\n200";
        });
        app->refresh();
        fake.settle();
    }

    test::PrivateBus bus;
    fake::FakePlatform fake;
    test::RecordingSoundPlayer sounds;
    DesktopNotifier notifier{sounds, bus.address()};
    test::TempFolder temp;
    std::filesystem::path folder = temp.path() / "config" / "autostart";
    std::filesystem::path entry = folder / "org.glucolamp.Glucolamp.desktop";
    AutostartEntry autostart{entry, "/usr/bin/glucolamp"};
    Platform platform{fake.clock,       fake.main,      fake.work,        fake.item,          fake.menu,
                      fake.badgeWindow, fake.calendar,  fake.dialog,      notifier,           fake.sounds,
                      autostart,        fake.browser,   fake.application, fake.settingsStore, fake.secrets,
                      fake.processes,   fake.interfaces};
    std::shared_ptr<App> app = App::create(platform);
};

enum class Server { Absent, Hung, Silent };

struct ServerCase {
    const char* name;
    Server server;
    friend void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }
};

class NotificationServer : public DesktopFaults, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(NotificationServer, AnAlertAndAForcedNotificationReturnAtOnce) {
    std::unique_ptr<test::HungBusPeer> hung;
    std::unique_ptr<test::NotificationRecorder> silent;
    if (GetParam().server == Server::Hung) {
        hung = std::make_unique<test::HungBusPeer>("org.freedesktop.Notifications", bus.address());
        ASSERT_TRUE(hung->ready());
    } else if (GetParam().server == Server::Silent) {
        silent = std::make_unique<test::NotificationRecorder>(bus.address(),
                                                              test::NotificationRecorder::Options{{"body"}, true});
        ASSERT_TRUE(silent->ready());
    }
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0500);  // every registration fails: a forced notification

    ASSERT_TRUE(returns([&] {
        app->start();  // asks the server for nothing it must wait for
        pollALowReading();
        test::FilePermissionsApply obeyed;  // on this thread, which makes the change
        app->toggleLaunchAtLogin();
    })) << "posting waited for the server";
    EXPECT_EQ(fake.item.title, "3,1↓");
    EXPECT_EQ(app->state().lastError, "");
    EXPECT_EQ(app->state().lastNotified.count("low"), 1u) << "the low alert was raised";

    if (silent) {
        // Handed over all the same, without waiting for an answer.
        const auto received = silent->waitFor(2);
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[1].summary, "Glucolamp");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NotificationServer,
                         ::testing::Values(ServerCase{"Absent", Server::Absent}, ServerCase{"Hung", Server::Hung},
                                           ServerCase{"NeverAnswers", Server::Silent}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AutostartCase {
    const char* name;
    // Leaves the folder as the user's system does; the entry exists or not.
    std::function<void(const std::filesystem::path& folder, const std::filesystem::path& entry)> arrange;
    bool registered;   // before and after
    std::string body;  // its start; the system's description of the error ends it
    friend void PrintTo(const AutostartCase& c, std::ostream* os) { *os << c.name; }
};

class AutostartUnwritable : public DesktopFaults, public ::testing::WithParamInterface<AutostartCase> {};

TEST_P(AutostartUnwritable, TheFailureIsNotifiedEvenWithAlertsOffAndTheEntryStays) {
    test::NotificationRecorder server(bus.address());
    ASSERT_TRUE(server.ready());
    fake.settings.setNotify(false);
    GetParam().arrange(folder, entry);
    ASSERT_EQ(autostart.enabled(), GetParam().registered);
    {
        test::FilePermissionsApply obeyed;
        app->toggleLaunchAtLogin();
    }
    EXPECT_EQ(autostart.enabled(), GetParam().registered);
    const auto received = server.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "Glucolamp");
    EXPECT_THAT(received[0].body, AllOf(StartsWith(GetParam().body), EndsWith("Permission denied")));
}

INSTANTIATE_TEST_SUITE_P(Cases, AutostartUnwritable,
                         ::testing::Values(AutostartCase{"RegisterInAFolderWithoutWriteAccess",
                                                         [](const auto& folder, const auto&) {
                                                             std::filesystem::create_directories(folder);
                                                             ::chmod(folder.c_str(), 0500);
                                                         },
                                                         false, "Не удалось изменить автозапуск: "},
                                           AutostartCase{
                                               "UnregisterInAFolderWithoutWriteAccess",
                                               [](const auto& folder, const auto& entry) {
                                                   std::filesystem::create_directories(folder);
                                                   std::ofstream(entry)
                                                       << "[Desktop Entry]\nType=Application\nExec=glucolamp\n";
                                                   ::chmod(folder.c_str(), 0500);
                                               },
                                               true, "Не удалось изменить автозапуск: "},
                                           AutostartCase{"FolderCannotBeMade",
                                                         [](const auto& folder, const auto&) {
                                                             std::filesystem::create_directories(folder.parent_path());
                                                             ::chmod(folder.parent_path().c_str(), 0500);
                                                         },
                                                         false, "Не удалось изменить автозапуск: "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp

namespace glucolamp {
namespace {

// The user's "Понятно" on the real notification server reaches the App: the urgent low's sound,
// due again every 5 minutes, stays quiet from then on.
TEST_F(DesktopFaults, TheUrgentLowsActionSilencesItsRepeat) {
    test::NotificationRecorder server(bus.address(), test::NotificationRecorder::Options{{"body", "actions"}});
    ASSERT_TRUE(server.ready());
    fake.settingsStore.setRaw("noDataAlertMinutes", 0.0);
    fake.settings.setToken("t0ken");
    fake.processes.setScript([](const ChildRun&) {
        return std::string(R"({"value":2.4,"status":"срочно низкий","phrase":"Очень низко","ts":1799999990})") +
               "\n200";
    });
    app->start();
    fake.settle();
    const auto received = server.waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "⚠️ Срочно: сахар очень низкий");
    EXPECT_EQ(received[0].actions, (std::vector<std::string>{"default", "Понятно", "acknowledge", "Понятно"}));

    fake.advance(5 * 60);
    EXPECT_EQ(fake.sounds.played, std::vector<AlertSound>{AlertSound::Urgent}) << "due again after 5 minutes";

    ASSERT_TRUE(server.invokeAction(received[0].id, "acknowledge"));
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    while (fake.main.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    fake.main.runPending();
    fake.advance(20 * 60);
    EXPECT_EQ(fake.sounds.played.size(), 1u) << "quiet once acknowledged";
}

}  // namespace
}  // namespace glucolamp
