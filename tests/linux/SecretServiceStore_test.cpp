#include "linux/SecretServiceStore.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "linux/SettingsFile.h"
#include "settings/Settings.h"
#include "support/HungBusPeer.h"
#include "support/KeyringTokenLock.h"
#include "support/RunAgain.h"
#include "support/SessionKeyring.h"
#include "support/TempFolder.h"
#include "support/TokenChecks.h"

extern char** environ;

namespace glucolamp {
namespace {

// These tests write to the keyring: only ever the private one that tools/session.sh starts.
bool inPrivateSession() {
    const char* flag = std::getenv("GLUCOLAMP_IN_SESSION");
    return flag && std::string(flag) == "1";
}

#define REQUIRE_PRIVATE_SESSION() \
    if (!inPrivateSession()) GTEST_SKIP() << "run inside tools/session.sh (a private keyring)"

// A service name no other test uses, so tests can run in parallel against one keyring.
std::string uniqueService() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("org.glucolamp.test.") + test->test_suite_name() + "." + test->name() + "." +
           std::to_string(::getpid());
}

std::size_t itemCount(const std::string& service, const std::string& account) {
    return test::keyringItemCount(service, account);
}

TEST(SecretServiceStore, TokenThroughSettingsWithTheApplicationIdentifier) {
    REQUIRE_PRIVATE_SESSION();
    test::KeyringTokenLock lock;  // the application's own item: shared with other tests
    test::TempFolder temp;
    SettingsFile defaults(temp.path() / "settings.json");
    SecretServiceStore store;
    Settings settings{defaults, store};
    test::expectTokenStorage(settings, store, [] { return itemCount(Settings::kAppId, Settings::kTokenAccount); });
}

struct Bytes {
    const char* name;
    std::string secret;
    friend void PrintTo(const Bytes& c, std::ostream* os) { *os << c.name; }
};

class SecretServiceBytes : public ::testing::TestWithParam<Bytes> {};

TEST_P(SecretServiceBytes, RoundTrip) {
    REQUIRE_PRIVATE_SESSION();
    SecretServiceStore store;
    const std::string service = uniqueService();
    ASSERT_TRUE(store.store(service, "token", GetParam().secret));
    EXPECT_EQ(store.lookup(service, "token").bytes, GetParam().secret);
    EXPECT_EQ(store.lookup(service, "other").bytes, std::nullopt) << "the account is part of the key";
    EXPECT_EQ(store.lookup(service, "token").reason, KeyringAnswer::Found);
    EXPECT_EQ(store.lookup(service, "other").reason, KeyringAnswer::NoItem);
    EXPECT_TRUE(store.remove(service, "token"));
    EXPECT_EQ(store.lookup(service, "token").bytes, std::nullopt);
    EXPECT_TRUE(store.remove(service, "token")) << "nothing left to remove is fine";
}

INSTANTIATE_TEST_SUITE_P(Cases, SecretServiceBytes,
                         ::testing::Values(Bytes{"Ascii", "eyJhbGciOi.J9-_x"}, Bytes{"NonAscii", "токен ✓ 🩸"},
                                           Bytes{"NotUtf8", std::string("\xff\x00\xfe\x80", 4)},
                                           Bytes{"Long", std::string(8192, 'z')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecretServiceStore, StoringAgainReplacesTheOneItem) {
    REQUIRE_PRIVATE_SESSION();
    SecretServiceStore store;
    const std::string service = uniqueService();
    ASSERT_TRUE(store.store(service, "token", "first"));
    ASSERT_TRUE(store.store(service, "token", "second"));
    EXPECT_EQ(store.lookup(service, "token").bytes, "second");
    EXPECT_EQ(itemCount(service, "token"), 1u);
    store.remove(service, "token");
}

// Several threads at once each get their own answers. On a busy machine a call may meet its
// bound while the others hold the keyring, so a read may find nothing: never a wrong secret.
TEST(SecretServiceStore, CallsFromSeveralThreads) {
    REQUIRE_PRIVATE_SESSION();
    SecretServiceStore store;
    const std::string service = uniqueService();
    std::vector<std::thread> threads;
    std::vector<std::vector<std::string>> wrong(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::string account = "account" + std::to_string(t);
            for (int i = 0; i < 5; ++i) {
                const std::string secret = account + "-" + std::to_string(i);
                if (!store.store(service, account, secret)) continue;
                const auto read = store.lookup(service, account).bytes;
                if (read && *read != secret) wrong[t].push_back(secret + " read as " + *read);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<std::vector<std::string>>(4));
    for (int t = 0; t < 4; ++t) {
        const std::string account = "account" + std::to_string(t);
        EXPECT_TRUE(store.store(service, account, "after")) << "the store still works";
        EXPECT_EQ(store.lookup(service, account).bytes, "after");
        store.remove(service, account);
    }
}

struct Unreachable {
    const char* name;
    bool hung;  // otherwise nobody owns the name
    KeyringAnswer reason;
    friend void PrintTo(const Unreachable& c, std::ostream* os) { *os << c.name; }
};

// Points libsecret at another bus name while it lives.
class BusNameScope {
public:
    explicit BusNameScope(const std::string& name) { ::setenv("SECRET_SERVICE_BUS_NAME", name.c_str(), 1); }
    ~BusNameScope() { ::unsetenv("SECRET_SERVICE_BUS_NAME"); }
};

class SecretServiceUnreachable : public ::testing::TestWithParam<Unreachable> {};

TEST_P(SecretServiceUnreachable, ReadsFindNothingAndWritesFail) {
    REQUIRE_PRIVATE_SESSION();
    const std::string busName = "org.glucolamp.test.Keyring" + std::to_string(::getpid());
    std::unique_ptr<test::HungBusPeer> peer;
    if (GetParam().hung) {
        peer = std::make_unique<test::HungBusPeer>(busName);
        ASSERT_TRUE(peer->ready());
    }
    BusNameScope scope(busName);
    SecretServiceStore store;
    const SecretLookup found = store.lookup("org.glucolamp.test", "token");
    EXPECT_FALSE(saysWhatIsStored(found.reason));
    EXPECT_EQ(found.bytes, std::nullopt);
    EXPECT_EQ(found.reason, GetParam().reason) << "no keyring at all is told apart from a slow one";
    auto later = std::async(std::launch::async, [&store] { return store.lookup("org.glucolamp.test", "token"); });
    ASSERT_EQ(later.wait_for(std::chrono::duration<double>(SecretServiceStore::kReadBoundSeconds + 5)),
              std::future_status::ready)
        << "a lookup from another thread is bounded as well";
    EXPECT_EQ(later.get().reason, GetParam().reason);
    EXPECT_FALSE(store.store("org.glucolamp.test", "token", "secret"));
    EXPECT_FALSE(store.remove("org.glucolamp.test", "token"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SecretServiceUnreachable,
                         ::testing::Values(Unreachable{"Absent", false, KeyringAnswer::NoKeyring},
                                           Unreachable{"Hung", true, KeyringAnswer::NoAnswer}),
                         [](const auto& info) { return std::string(info.param.name); });

// Locking touches every test that shares the keyring, so this one runs itself again in a
// private session of its own and checks there.
TEST(SecretServiceLocked, ReadsFindNothingAndWritesFail) {
    REQUIRE_PRIVATE_SESSION();
    if (!test::inASessionOfItsOwn("GLUCOLAMP_LOCKED_KEYRING")) return;
    SecretServiceStore store;
    ASSERT_TRUE(store.store("org.glucolamp.test.Locked", "token", "before"));
    ASSERT_TRUE(test::lockLoginKeyring());
    EXPECT_EQ(store.lookup("org.glucolamp.test.Locked", "token").bytes, std::nullopt);
    EXPECT_FALSE(store.store("org.glucolamp.test.Locked", "token", "after"));
    EXPECT_FALSE(store.remove("org.glucolamp.test.Locked", "token")) << "the locked item is still there";
}

// A keyring writing to a busy disk may answer a store seconds late; the store waits for it
// rather than costing the user a sign-in. The daemon is stopped for longer than a read may take
// and then let go; it has to be this session's own, so the test runs again in one.
TEST(SecretServiceStalled, AStoreOutlastsAStallLongerThanAReadsBound) {
    REQUIRE_PRIVATE_SESSION();
    if (!test::inASessionOfItsOwn("GLUCOLAMP_STALLED_KEYRING")) return;
    SecretServiceStore store;
    ASSERT_TRUE(store.store("org.glucolamp.test.Stalled", "token", "before"));  // the service is open
    const pid_t daemon = test::keyringDaemon();
    ASSERT_GT(daemon, 0);
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    std::thread stall([daemon] {
        std::this_thread::sleep_for(std::chrono::duration<double>(SecretServiceStore::kReadBoundSeconds + 1));
        ::kill(daemon, SIGCONT);
    });
    const bool stored = store.store("org.glucolamp.test.Stalled", "token", "after");
    stall.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(store.lookup("org.glucolamp.test.Stalled", "token").bytes, "after");
}

// Quitting while the keyring is stuck: a call under way ends when the store gives up, not at
// its bound (a write's is 10 s), and every later call answers at once. Giving up only stops the
// waiting: a write the daemon has already been sent is still done when it resumes. The daemon
// is stopped, so the test runs again in a session of its own.
TEST(SecretServiceStalled, GivingUpEndsTheCallUnderWayAndEveryLaterOne) {
    REQUIRE_PRIVATE_SESSION();
    if (!test::inASessionOfItsOwn("GLUCOLAMP_GIVEN_UP_KEYRING")) return;
    SecretServiceStore store;
    ASSERT_TRUE(store.store("org.glucolamp.test.GivenUp", "token", "kept"));  // the service is open
    {
        test::StoppedKeyring stopped;
        ASSERT_TRUE(stopped.stopped());
        auto write =
            std::async(std::launch::async, [&] { return store.store("org.glucolamp.test.GivenUp", "token", "sent"); });
        auto read =
            std::async(std::launch::async, [&] { return store.lookup("org.glucolamp.test.GivenUp", "token").reason; });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both are on their way to the stopped daemon
        store.giveUp();

        const auto halfAWritesBound = std::chrono::duration<double>(SecretServiceStore::kWriteBoundSeconds / 2);
        ASSERT_EQ(write.wait_for(halfAWritesBound), std::future_status::ready) << "the write waited for its bound";
        EXPECT_FALSE(write.get());
        EXPECT_EQ(read.get(), KeyringAnswer::NoAnswer);
        EXPECT_EQ(store.lookup("org.glucolamp.test.GivenUp", "token").reason, KeyringAnswer::NoAnswer);
        EXPECT_FALSE(store.store("org.glucolamp.test.GivenUp", "token", "never sent"));
    }
    EXPECT_NE(SecretServiceStore().lookup("org.glucolamp.test.GivenUp", "token").bytes, "never sent");
}

}  // namespace
}  // namespace glucolamp
