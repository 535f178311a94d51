/*
 * Signs out through the App with both queues stepped by hand, to pin down the order of events. The
 * logout request runs on the work queue while the token is still stored, a later step on the main
 * queue marks the account signed out, and the token's removal and a new poll follow on the work
 * queue. Each curl run is recorded in seen and answered from output, so a test plays a different
 * service by changing output.
 */
#include <gtest/gtest.h>

#include <optional>

#include "account/CurlConfig.h"
#include "app/App.h"
#include "fake/FakePlatform.h"

namespace glucolamp {
namespace {

// What each curl run was asked: the address's path and the Authorization header.
struct Seen {
    std::string address;
    std::string authorization;
    std::optional<std::string> body;
};

class SignOut : public ::testing::Test {
protected:
    void SetUp() override {
        fake.settings.setToken("tk-1");
        // The address is the last argument, while the header and body are read from the text given
        // on input. output is read when curl runs, not here, so a test may change it between runs.
        fake.processes.setScript([this](const ChildRun& run) -> std::optional<std::string> {
            seen.push_back({run.args.back(), test::curlConfigValue(run.input, "header").value_or(""),
                            test::curlConfigValue(run.input, "data-binary")});
            return output;
        });
    }
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
    std::vector<Seen> seen;
    std::string output = "{}\n200";
};

TEST_F(SignOut, TheRequestCarriesTheTokenWhichGoesOnlyAfterIt) {
    app->perform(Command::SignOut);
    EXPECT_EQ(fake.work.pendingCount(), 2u);  // returns at once
    ASSERT_TRUE(fake.work.runNext());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(test::endsWith(seen[0].address, "/api/v1/auth/logout"));
    EXPECT_EQ(seen[0].authorization, "Authorization: Bearer tk-1");
    EXPECT_EQ(seen[0].body, "{}");
    ASSERT_TRUE(fake.work.runNext());
    EXPECT_EQ(fake.settings.token(), "tk-1");  // the final step waits on the main queue
    fake.main.runPending();
    EXPECT_EQ(app->state().signedIn, false);
    EXPECT_EQ(fake.settings.token(), "tk-1");  // removed on the work queue, before the poll's read
    fake.settle();
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
    EXPECT_TRUE(app->state().reading.empty());
    EXPECT_EQ(seen.size(), 1u);  // the poll found no token and sent nothing
    EXPECT_EQ(fake.settings.email(), "");
}

// Two requests go out, not three: the poll that follows the final step finds no token, and its
// trace is lastError.
TEST_F(SignOut, APollQueuedBeforeRunsWithTheTokenAndIsHandledBeforeTheFinalStep) {
    app->refresh();
    app->perform(Command::SignOut);
    fake.settle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(test::endsWith(seen[0].address, "/api/v1/current"));
    EXPECT_EQ(seen[0].authorization, "Authorization: Bearer tk-1");
    EXPECT_EQ(seen[1].authorization, "Authorization: Bearer tk-1");
    // Had the final step come first, its poll would have met the one in flight and done nothing.
    EXPECT_FALSE(app->state().polling);
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
    EXPECT_EQ(fake.settings.token(), "");
}

// "\n000" is curl with no HTTP answer, and the last case is no output at all. The token is stored
// anew in each round because the round before removed it.
TEST_F(SignOut, CompletesWhateverTheServiceSays) {
    for (const char* answer : {"\n000", "{\"error\":\"expired\"}\n401", "oops\n500", ""}) {
        fake.settings.setToken("tk-1");
        output = answer;
        app->perform(Command::SignOut);
        fake.settle();
        EXPECT_EQ(fake.settings.token(), "") << answer;
        EXPECT_EQ(app->state().lastError, "войдите в аккаунт") << answer;
    }
}

// Both requests are queued before a final step can run on the main queue, so the second one still
// finds the token.
TEST_F(SignOut, ChosenTwiceSendsTwoRequestsWithTheTokenAndEndsTheSame) {
    fake.settings.setEmail("user@example.org");
    app->perform(Command::SignOut);
    app->perform(Command::SignOut);
    fake.settle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].authorization, "Authorization: Bearer tk-1");
    EXPECT_EQ(seen[1].authorization, "Authorization: Bearer tk-1");
    EXPECT_EQ(fake.settings.token(), "");
    EXPECT_EQ(fake.settings.email(), "user@example.org");
    app->rebuildMenu();
    EXPECT_EQ(fake.menu.items.at(10).title, "Войти…");
}

}  // namespace
}  // namespace glucolamp
