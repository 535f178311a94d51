// The sample service as the application meets it: through ServiceClient and the real curl.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "fake/FakePlatform.h"
#include "linux/SpawnedProcess.h"
#include "net/ServiceClient.h"
#include "reading/Reading.h"
#include "support/SampleService.h"

namespace glucolamp {
namespace {

using nlohmann::json;
using test::SampleService;

class SampleServiceApi : public ::testing::TestWithParam<SampleService::Scheme> {
protected:
    // The members are all built before this body runs, so service already has its address when the
    // settings take it over. Each test gets a service and settings of its own, and no token
    // carries over from one test to the next.
    SampleServiceApi() : service(GetParam()) { fake.settings.setUrl(service.url()); }
    // Signs in to the demo account and keeps the token as the application does.
    void signIn() {
        // ASSERT leaves only this helper, not the test that called it. After a failed sign-in the
        // test goes on without a token and fails again at its next check.
        auto result = fake.net.request("/api/v1/auth/login",
                                       R"({"email":"demo@glucolamp.org","password":"glucolamp","device":"Mac"})");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
        fake.settings.setToken(json::parse(result->body).at("token").get<std::string>());
    }
    // An absent result becomes -1, which equals no HTTP status, so a comparison with 200 or 401
    // fails cleanly instead of reading an empty optional.
    std::int64_t status(const std::string& path, const std::optional<std::string>& body = std::nullopt) {
        auto result = fake.net.request(path, body);
        return result ? result->status : -1;
    }

    // Declared before fake, which takes its address: members are destroyed in reverse order, so
    // processes outlives its user.
    SpawnedProcess processes;
    fake::FakePlatform fake{fake::RealBackends{.processes = &processes}};
    SampleService service;
};

// The order of the steps carries the test: the refusals come first, while no token is held, then a
// session from sign-in to sign-out, and last a token handed out without any sign-in.
TEST_P(SampleServiceApi, SignInIsCheckedAndEveryOtherRequestNeedsTheToken) {
    EXPECT_EQ(status("/api/v1/current"), 401);
    // A complete login with a wrong password is 401. A body that is not JSON, or that lacks the
    // password, is 422, as is a value of hours that is no number.
    EXPECT_EQ(status("/api/v1/auth/login", R"({"email":"demo@glucolamp.org","password":"wrong"})"), 401);
    EXPECT_EQ(status("/api/v1/auth/login", "not json"), 422);
    EXPECT_EQ(status("/api/v1/auth/login", R"({"email":"demo@glucolamp.org"})"), 422);
    signIn();
    EXPECT_EQ(status("/api/v1/current"), 200);
    EXPECT_EQ(status("/api/v1/history?hours=3"), 200);
    EXPECT_EQ(status("/api/v1/history?hours=x"), 422);
    EXPECT_EQ(status("/api/v1/auth/logout", "{}"), 200);
    // Nothing in the test takes the token out of the settings after the logout, so the 401 is
    // expected from the service having dropped it.
    EXPECT_EQ(status("/api/v1/current"), 401) << "signed out, the token is gone";
    // Both sides must know the token: the service has to accept it and the settings have to supply
    // it to the request.
    service.acceptToken("given");
    fake.settings.setToken("given");
    EXPECT_EQ(status("/api/v1/current"), 200);
}

TEST_P(SampleServiceApi, CurrentReadingHasEveryMemberTheApplicationReads) {
    signIn();
    auto result = fake.net.request("/api/v1/current");
    ASSERT_TRUE(result);
    const auto reading = readingFromBody(result->body);
    ASSERT_TRUE(reading);
    const auto value = reading->value;
    const auto ts = reading->ts;
    // Both are optionals and are dereferenced below, so the test has to stop here if either is
    // missing.
    ASSERT_TRUE(value && ts);
    // A value such as 5.43 gives 54.3 against 54 and fails, while 5.4 gives 54 on both sides. The
    // comparison tolerates the last few bits of the multiplication.
    EXPECT_DOUBLE_EQ(*value * 10, std::round(*value * 10)) << "one decimal";
    EXPECT_EQ(static_cast<std::int64_t>(*ts) % 300, 0) << "every 5 minutes";
    EXPECT_LE(*ts, static_cast<double>(std::time(nullptr)));
    EXPECT_EQ(reading->low, 3.9);
    EXPECT_EQ(reading->high, 10.0);
    // A missing dayMax counts as 0 and so fails against any value above zero.
    EXPECT_GE(reading->dayMax.value_or(0), *value);
    const std::set<std::string> statuses = {"срочно низкий", "низкий", "норма", "высокий", "очень высокий"};
    const std::set<std::string> trends = {"стабильно", "медленно растёт", "быстро растёт", "медленно падает",
                                          "быстро падает"};
    EXPECT_TRUE(statuses.count(reading->status)) << reading->status;
    EXPECT_TRUE(trends.count(reading->trend)) << reading->trend;
    EXPECT_FALSE(reading->arrow.empty());
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test for a prefix.
    EXPECT_EQ(reading->phrase.rfind("Сахар ", 0), 0u) << reading->phrase;
}

TEST_P(SampleServiceApi, HistoryHoldsAPointEveryFiveMinutesOfTheRange) {
    signIn();
    auto result = fake.net.request("/api/v1/history?hours=6");
    ASSERT_TRUE(result);
    const auto points = json::parse(result->body).at("points");
    // Six hours of 12 points each, and one more because both ends of the range are included: 73.
    // The loop below depends on the count, hence ASSERT.
    ASSERT_EQ(points.size(), 6u * 12 + 1);
    for (std::size_t i = 1; i < points.size(); ++i) {
        // A point is an array with the time in seconds first and the value second. A difference of
        // exactly 300 rules out gaps, repeats and a descending order at once.
        EXPECT_EQ(points[i][0].get<std::int64_t>() - points[i - 1][0].get<std::int64_t>(), 300);
        EXPECT_GT(points[i][1].get<double>(), 2.0);
        EXPECT_LT(points[i][1].get<double>(), 23.0);
    }
}

// There is no sign-in here, yet 200 is expected: a scripted answer takes the place of the token
// check.
TEST_P(SampleServiceApi, ScriptedAnswersArriveByteForByteOrBrokenAsScripted) {
    using test::ScriptedAnswer;
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        ServiceClient::Result result;
    };
    ScriptedAnswer statusLine;
    statusLine.raw = "HTTP/1.1 200 OK\r\n";
    ScriptedAnswer cut{200, R"({"value":5.4})"};
    // The body has 13 bytes and is cut after 5. The status 200 is not enough then: the whole
    // result is expected to be absent, not a response with a partial body.
    cut.truncateAfter = 5;
    ScriptedAnswer garbage;
    garbage.raw = "\x16\x03 not HTTP at all\r\n\r\n";
    const Case cases[] = {
        {"bytes that are not UTF-8",
         {200, "\xff\xfe{\"value\":\"\xc3\"}"},
         ServiceClient::Response{200, "\xff\xfe{\"value\":\"\xc3\"}"}},
        {"a status line alone", statusLine, ServiceClient::Response{200, ""}},
        {"a body cut short: curl did not finish the transfer", cut, std::nullopt},
        {"bytes that are no HTTP answer", garbage, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.script("/api/v1/current", {c.answer});
        // Compares the whole optional, so a case expects either this exact status and body or no
        // response at all.
        EXPECT_EQ(fake.net.request("/api/v1/current"), c.result);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SampleServiceApi,
                         ::testing::Values(SampleService::Scheme::Https, SampleService::Scheme::Http),
                         [](const auto& info) {
                             // Becomes the last part of the test's name, where gtest takes
                             // letters, digits and underscores and wants each name once.
                             return info.param == SampleService::Scheme::Https ? "Https" : "Http";
                         });

}  // namespace
}  // namespace glucolamp
