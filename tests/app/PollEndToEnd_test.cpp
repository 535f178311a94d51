// The poll end to end: the real curl against the sample service on loopback, the token in the
// real keyring of the private session.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "linux/SecretServiceStore.h"
#include "linux/SpawnedProcess.h"
#include "settings/Settings.h"
#include "support/KeyringTokenLock.h"
#include "support/SampleService.h"

namespace glucolamp {
namespace {

using test::SampleService;
using test::ScriptedAnswer;

constexpr const char* kToken = "e2e-t0ken";
constexpr const char* kCurrent = "/api/v1/current";

// Each test polls by calling refresh() and never start(), so no timer adds a request and the
// service's request list can be counted exactly.
class PollEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("GLUCOLAMP_IN_SESSION")) GTEST_SKIP() << "run inside tools/session.sh";
        // The fake interface list has no physical interfaces: the default route only.
        fake.settings.setUrl(service.url());
        service.acceptToken(kToken);
        fake.settings.setToken(kToken);
        // Read back so that a failed write to the keyring stops the test here, not later as a poll
        // that sends nothing.
        ASSERT_EQ(fake.settings.token(), kToken);
    }
    void TearDown() override { keyring.remove(Settings::kAppId, Settings::kTokenAccount); }

    // The answers must be scripted before refresh(); settling then runs the queued request and
    // handles its answer before the caller looks at the state.
    void poll(std::vector<ScriptedAnswer> answers) {
        service.script(kCurrent, std::move(answers));
        app->refresh();
        fake.settle();
    }

    test::KeyringTokenLock lock;  // first in, last out: the keyring's token item is shared
    SecretServiceStore keyring;
    SpawnedProcess processes;
    // Only the keyring and the processes are real; clock, notifier and status item stay fake. It
    // holds pointers to the two members above, which therefore come first and outlive it.
    fake::FakePlatform fake{fake::RealBackends{.secrets = &keyring, .processes = &processes}};
    SampleService service;
    // Made before SetUp stores the address and token, so these tests also rely on the App reading
    // both when it polls.
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_F(PollEndToEnd, AReadingIsAcceptedThenKeptByItsTime) {
    poll({{200, R"({"value":5.43,"arrow":"→","status":"норма","phrase":"В норме","ts":1799999990})"}});
    EXPECT_EQ(fake.item.title, "5,4→");
    EXPECT_EQ(fake.item.tooltip, "В норме");
    EXPECT_EQ(app->state().lastError, "");
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, kCurrent);
    EXPECT_EQ(requests[0].authorization, std::string("Bearer ") + kToken);

    const Time firstOk = app->state().lastGoodAnswer;
    fake.clock.advance(30);
    // This reading is 990 s older than the held one, so value and title stay and "высокий" raises
    // no notification. The service did answer, though, so lastGoodAnswer still moves on.
    poll({{200, R"({"value":9.9,"status":"высокий","ts":1799999000})"}});
    EXPECT_EQ(app->state().reading.value, 5.43);
    EXPECT_EQ(fake.item.title, "5,4→");
    EXPECT_GT(app->state().lastGoodAnswer, firstOk);
    EXPECT_TRUE(fake.notifier.posted.empty());
}

struct FailureCase {
    const char* name;
    ScriptedAnswer answer;
    bool readingStays;
    std::string lastError;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PollFailure : public PollEndToEnd, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PollFailure, LeavesTheDefinedState) {
    // A good reading comes first, so that the failure after it has something to keep or clear.
    poll({{200, R"({"value":5.4,"status":"норма","ts":1799999990})"}});
    ASSERT_EQ(fake.item.title, "5,4");
    poll({GetParam().answer});
    EXPECT_EQ(app->state().lastError, GetParam().lastError);
    EXPECT_EQ(fake.item.title, GetParam().readingStays ? "5,4" : "—");
    // None of these failures signs the user out; that is left to a 401.
    EXPECT_EQ(fake.settings.token(), kToken);
}

INSTANTIATE_TEST_SUITE_P(Answers, PollFailure,
                         ::testing::Values(FailureCase{"NotAnObject", {200, "[1,2]"}, false, "сервер ответил 200"},
                                           FailureCase{"ServerError", {500, "oops"}, false, "сервер ответил 500"},
                                           FailureCase{"NoAnswer", {200, "", 0, true}, true, "нет связи с сервером"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollEndToEnd, A401RemovesTheTokenFromTheKeyring) {
    poll({{401, R"({"error":"unauthorized"})"}});
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: войдите в аккаунт");
    SecretServiceStore another;  // what the keyring itself holds, not what a store remembers
    EXPECT_FALSE(another.lookup(Settings::kAppId, Settings::kTokenAccount).bytes);

    // Counted after the 401, so the second refresh must leave the number unchanged.
    const auto requests = service.requests().size();
    app->refresh();
    fake.settle();
    EXPECT_EQ(service.requests().size(), requests);  // no token, no request
}

}  // namespace
}  // namespace glucolamp
