// The keyring absent, hanging, locked or stopped, through the launch, the poll and a sign-in:
// nothing waits on it beyond its bound; the application is signed out only by an answer that no
// token is there (no keyring on the bus, a locked item whose prompt failed: the sign-in dialog,
// the signed-out text, no request but the sign-in's); a keyring without an answer (hung, or a
// prompt still open) leaves it at "подключение…" without a dialog; and the token stored before
// is still there afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "linux/SecretServiceStore.h"
#include "linux/SpawnedProcess.h"
#include "settings/Settings.h"
#include "support/HungBusPeer.h"
#include "support/KeyringTokenLock.h"
#include "support/RunAgain.h"
#include "support/SampleService.h"
#include "support/SessionKeyring.h"

namespace glucolamp {
namespace {

constexpr const char* kToken = "keyring-t0ken";
constexpr const char* kLockedMarker = "GLUCOLAMP_FAULTS_LOCKED_KEYRING";
// Beyond what the launch or a sign-in may take with every keyring call at its bound (a read 2 s,
// a write 10 s), and short of one keyring call left to D-Bus's own 25 s time-out.
constexpr auto kHangLimit = std::chrono::seconds(20);

// Points the Secret Service client at another bus name while it lives.
class BusNameScope {
public:
    explicit BusNameScope(const std::string& name) { ::setenv("SECRET_SERVICE_BUS_NAME", name.c_str(), 1); }
    ~BusNameScope() { ::unsetenv("SECRET_SERVICE_BUS_NAME"); }
};

enum class Keyring { Absent, Hung, Locked };

struct KeyringCase {
    const char* name;
    Keyring keyring;
    std::size_t launchDialogs;  // the sign-in dialog at launch
    const char* status;         // the status text, before and after a sign-in the keyring refuses
    friend void PrintTo(const KeyringCase& c, std::ostream* os) { *os << c.name; }
};

class KeyringFaults : public ::testing::TestWithParam<KeyringCase> {
protected:
    void SetUp() override {
        if (!std::getenv("GLUCOLAMP_IN_SESSION")) GTEST_SKIP() << "run inside tools/session.sh";
        if (GetParam().keyring == Keyring::Locked && !test::inASessionOfItsOwn(kLockedMarker)) {
            ranElsewhere = true;
            return;
        }
        lock = std::make_unique<test::KeyringTokenLock>();
        service = std::make_unique<test::SampleService>();
        Settings working{fake.settingsStore, keyring};
        working.setUrl(service->url());
        service->acceptToken(kToken);
        working.setToken(kToken);
        ASSERT_EQ(working.token(), kToken);
    }
    void TearDown() override {
        if (service && GetParam().keyring != Keyring::Locked) keyring.remove(Settings::kAppId, Settings::kTokenAccount);
    }

    // The App's work on a thread of its own, so that a hang shows.
    void returns(const std::function<void()>& work) {
        auto done = std::async(std::launch::async, work);
        ASSERT_EQ(done.wait_for(kHangLimit), std::future_status::ready) << "the main thread hung on the keyring";
    }

    std::unique_ptr<test::KeyringTokenLock> lock;  // first in, last out: the token item is shared
    SecretServiceStore keyring;                    // the working one: puts the token in, looks at it afterwards
    // Meets the keyring as the application does: it first connects inside the test, once the
    // keyring has been made to fail.
    SecretServiceStore failing;
    SpawnedProcess curl;
    fake::FakePlatform fake{fake::RealBackends{.secrets = &failing, .processes = &curl}};
    std::unique_ptr<test::SampleService> service;
    bool ranElsewhere = false;
};

TEST_P(KeyringFaults, LaunchPollAndSignInNeverHangAndTheTokenStays) {
    if (ranElsewhere) return;
    const std::string busName = "org.glucolamp.test.Keyring" + std::to_string(::getpid());
    std::unique_ptr<test::HungBusPeer> hung;
    std::unique_ptr<BusNameScope> elsewhere;
    switch (GetParam().keyring) {
        case Keyring::Absent: elsewhere = std::make_unique<BusNameScope>(busName); break;
        case Keyring::Hung:
            hung = std::make_unique<test::HungBusPeer>(busName);
            ASSERT_TRUE(hung->ready());
            elsewhere = std::make_unique<BusNameScope>(busName);
            break;
        case Keyring::Locked: ASSERT_TRUE(test::lockLoginKeyring()); break;
    }
    {
        auto app = App::create(fake.platform);
        returns([&] {
            app->start();
            fake.settle();
            fake.advance(30);  // a poll of the timer
            fake.settle();
            // A locked item: the keyring's unlock prompt, which nobody here can answer; the
            // polls wait for its end (it fails without a display), which reads as refused.
            for (int i = 0; GetParam().keyring == Keyring::Locked && !app->state().signedIn && i < 100; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                fake.advance(30);
                fake.settle();
            }
        });
        const std::string status = GetParam().status;
        EXPECT_EQ(fake.dialog.forms.size(), GetParam().launchDialogs) << "the sign-in dialog only after no token";
        EXPECT_EQ(app->state().lastError, status);
        EXPECT_EQ(fake.item.tooltip, "Glucolamp: " + status);
        EXPECT_EQ(fake.main.timerIntervals().size(), 2u) << "the launch went on to its end";
        EXPECT_TRUE(service->requests().empty()) << "no request without a token";

        // Signing in: the service accepts, but the keyring does not take the token.
        fake.dialog.queueSignIn("demo@glucolamp.org", "glucolamp");
        returns([&] {
            app->signIn();
            fake.settle();
        });
        EXPECT_EQ(fake.dialog.forms.size(), GetParam().launchDialogs + 1) << "the accepted answer ended the dialog";
        EXPECT_EQ(app->state().lastError, status) << "still not signed in";
        ASSERT_EQ(service->requests().size(), 1u);
        EXPECT_EQ(service->requests()[0].path, "/api/v1/auth/login");
    }
    elsewhere.reset();
    if (GetParam().keyring == Keyring::Locked)
        EXPECT_EQ(test::keyringItemCount(Settings::kAppId, Settings::kTokenAccount), 1u) << "the locked item stays";
    else
        EXPECT_EQ(keyring.lookup(Settings::kAppId, Settings::kTokenAccount).bytes, kToken);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyringFaults,
                         ::testing::Values(KeyringCase{"Absent", Keyring::Absent, 1, "войдите в аккаунт"},
                                           KeyringCase{"Hung", Keyring::Hung, 0, "подключение…"},
                                           KeyringCase{"Locked", Keyring::Locked, 1, "войдите в аккаунт"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Signed in and polling, then the keyring stops answering (stuck behind a busy disk, say): the
// polls go on with the token last read instead of showing the user as signed out. Stopping the
// daemon touches every test that shares it, so this runs again in a session of its own.
TEST(KeyringStalls, MidSessionThePollsGoOnWithTheTokenLastRead) {
    if (!std::getenv("GLUCOLAMP_IN_SESSION")) GTEST_SKIP() << "run inside tools/session.sh";
    if (!test::inASessionOfItsOwn("GLUCOLAMP_FAULTS_STALLED_KEYRING")) return;
    SecretServiceStore keyring;
    SpawnedProcess curl;
    fake::FakePlatform fake{fake::RealBackends{.secrets = &keyring, .processes = &curl}};
    test::SampleService service;
    fake.settings.setUrl(service.url());
    service.acceptToken(kToken);
    fake.settings.setToken(kToken);
    const std::string reading = R"({"value":5.4,"arrow":"→","status":"норма","phrase":"В норме","ts":1799999990})";
    service.script("/api/v1/current", {{200, reading}, {200, reading}});

    auto app = App::create(fake.platform);
    app->start();
    fake.settle();
    ASSERT_EQ(fake.item.title, "5,4→");
    {
        const test::StoppedKeyring stopped;
        ASSERT_TRUE(stopped.stopped());
        fake.advance(30);  // the next poll
        fake.settle();
        EXPECT_EQ(app->state().lastError, "") << "not shown as signed out";
        EXPECT_EQ(fake.item.title, "5,4→");
    }
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].authorization, std::string("Bearer ") + kToken);
    EXPECT_EQ(keyring.lookup(Settings::kAppId, Settings::kTokenAccount).bytes, kToken);
}

// The keyring daemon stopped before the application starts (at login it starts alongside every
// autostarted program, and may answer late): "подключение…", no sign-in dialog and no request
// while it does not answer; once it answers again, the next poll signs in with the stored token.
// Stopping the daemon touches every test that shares it, so this runs again in a session of its
// own.
TEST(KeyringStalls, AtStartTheStatusSaysConnectingUntilTheKeyringAnswers) {
    if (!std::getenv("GLUCOLAMP_IN_SESSION")) GTEST_SKIP() << "run inside tools/session.sh";
    if (!test::inASessionOfItsOwn("GLUCOLAMP_FAULTS_STOPPED_AT_START")) return;
    test::SampleService service;
    service.acceptToken(kToken);
    service.script("/api/v1/current", {{200, R"({"value":5.4,"arrow":"→","ts":1799999990})"}});
    {
        SecretServiceStore working;
        ASSERT_TRUE(working.store(Settings::kAppId, Settings::kTokenAccount, kToken));
    }
    auto stopped = std::make_unique<test::StoppedKeyring>();
    ASSERT_TRUE(stopped->stopped());
    // Meets the stopped keyring as the application does: it first connects after the stop.
    SecretServiceStore keyring;
    SpawnedProcess curl;
    fake::FakePlatform fake{fake::RealBackends{.secrets = &keyring, .processes = &curl}};
    fake.settings.setUrl(service.url());

    auto app = App::create(fake.platform);
    app->start();
    fake.settle();  // the launch's poll: its keyring read gives up at its bound
    fake.advance(30);
    fake.settle();  // and the next one
    EXPECT_TRUE(fake.dialog.forms.empty()) << "no sign-in dialog for a keyring that has not answered";
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: подключение…");
    EXPECT_EQ(app->state().signedIn, std::nullopt);
    EXPECT_TRUE(service.requests().empty());

    stopped.reset();  // the keyring answers again
    fake.advance(30);
    fake.settle();
    EXPECT_EQ(fake.item.title, "5,4→");
    EXPECT_EQ(app->state().signedIn, true);
    EXPECT_TRUE(fake.dialog.forms.empty());
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].authorization, std::string("Bearer ") + kToken);
}

}  // namespace
}  // namespace glucolamp
