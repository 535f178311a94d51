#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/App.h"
#include "app/BackOnlineRetry.h"
#include "fake/FakePlatform.h"
#include "settings/Settings.h"
#include "support/Deliver.h"

namespace glucolamp {
namespace {

using ::testing::IsEmpty;

using test::answering;
using test::silence;

// A reading as the App makes it from the service's answer.
Reading readingOf(std::string_view body) {
    return readingFromBody(body).value();
}

class Poll : public ::testing::Test {
protected:
    void SetUp() override { fake.settings.setToken("t0ken"); }
    void poll() {
        app->refresh();
        fake.settle();
    }
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_F(Poll, FetchTwiceMakesOneRequest) {
    fake.processes.setScript(answering(200, R"({"value":5.4})"));
    app->refresh();
    app->refresh();
    EXPECT_TRUE(app->state().polling);
    EXPECT_THAT(fake.processes.runs(), IsEmpty());  // the request waits for the work queue
    EXPECT_EQ(fake.work.pendingCount(), 1u);
    fake.settle();
    EXPECT_EQ(fake.processes.runs().size(), 1u);
    EXPECT_FALSE(app->state().polling);
    EXPECT_EQ(fake.item.title, "5,4");
}

TEST_F(Poll, InFlightUntilTheResultIsHandledOnTheMainQueue) {
    fake.processes.setScript(answering(200, R"({"value":5.4})"));
    app->refresh();
    fake.work.runAll();
    EXPECT_TRUE(app->state().polling);  // the answer is in, but not yet handled
    EXPECT_TRUE(app->state().reading.empty());
    fake.main.runPending();
    EXPECT_FALSE(app->state().polling);
    EXPECT_EQ(app->state().reading.value, 5.4);
}

TEST_F(Poll, TheWorkKeepsTheAppAliveUntilItsResultIsHandled) {
    fake.processes.setScript(answering(200, R"({"value":5.4})"));
    app->refresh();
    std::weak_ptr<App> weak = app;
    app.reset();
    EXPECT_FALSE(weak.expired());
    fake.settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(fake.item.title, "5,4");
}

TEST_F(Poll, WithoutATokenNoRequestAndTheDisplayEmpties) {
    test::deliver(fake, *app, R"({"value":"5.4"})");
    ASSERT_FALSE(app->state().reading.empty());
    const auto requests = fake.processes.runs().size();
    fake.settings.setToken("");
    poll();
    EXPECT_EQ(fake.processes.runs().size(), requests);  // none since the token went
    EXPECT_FALSE(app->state().polling);
    EXPECT_TRUE(app->state().reading.empty());
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
    EXPECT_EQ(fake.item.title, "—");
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: войдите в аккаунт");
}

// Another program replaces or removes the token (secret-tool, a second sign-in): the next poll
// reads the keyring again and sends the new token, or shows the user signed out; the menu follows.
TEST_F(Poll, ATokenChangedOutsideTheApplicationCountsAtTheNextPoll) {
    test::deliver(fake, *app, R"({"value":5.4})");
    fake.secrets.store(Settings::kAppId, Settings::kTokenAccount, "0ther");
    poll();
    EXPECT_EQ(fake.processes.runs().back().input, "header = \"Authorization: Bearer 0ther\"\n");
    fake.secrets.remove(Settings::kAppId, Settings::kTokenAccount);
    const auto requests = fake.processes.runs().size();
    poll();
    EXPECT_EQ(fake.processes.runs().size(), requests);
    EXPECT_EQ(app->state().signedIn, false);
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: войдите в аккаунт");
    app->rebuildMenu();
    EXPECT_EQ(fake.menu.items.at(10).title, "Войти…");
    EXPECT_TRUE(fake.dialog.forms.empty()) << "no dialog: it belongs to a signed-out start";
}

struct PollCase {
    const char* name;
    fake::FakeChildProcess::Script server;
    Reading data;  // afterwards; kHeld before
    bool lastOkMoves;
    std::string lastError;
    bool tokenKept;
    std::vector<std::string> notifications;  // the alert check's
};
void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

// Held before each poll, taken from an answer a minute earlier; its check saw a normal status,
// so a low one that follows is a change of status.
const char* const kHeldBody = R"({"value":"5.4","status":"норма","ts":"500","phrase":"В норме"})";
const Reading kHeld = readingOf(kHeldBody);

class PollOutcome : public Poll, public ::testing::WithParamInterface<PollCase> {};

TEST_P(PollOutcome, FollowsTheDecisionTable) {
    const auto& c = GetParam();
    const Time now = fake.clock.now();
    const Time heldOk = now - 60;
    fake.clock.set(heldOk);
    test::deliver(fake, *app, kHeldBody);
    ASSERT_EQ(app->state().reading, kHeld);
    ASSERT_THAT(fake.notifier.posted, IsEmpty());
    fake.clock.set(now);
    fake.processes.setScript(c.server);
    poll();
    EXPECT_EQ(app->state().reading, c.data);
    EXPECT_EQ(app->state().lastGoodAnswer, c.lastOkMoves ? fake.clock.now() : heldOk);
    EXPECT_EQ(app->state().lastError, c.lastError);
    EXPECT_EQ(fake.settings.token(), c.tokenKept ? "t0ken" : "");
    std::vector<std::string> titles;
    for (const auto& n : fake.notifier.posted) titles.push_back(n.title);
    EXPECT_EQ(titles, c.notifications);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PollOutcome,
    ::testing::Values(
        PollCase{"NoAnswerKeepsTheReading", silence(), kHeld, false, "нет связи с сервером", true, {}},
        PollCase{"NewerAccepted",
                 answering(200, R"({"value":3.1,"status":"низкий","ts":530,"phrase":null})"),
                 readingOf(R"({"value":"3.1","status":"низкий","ts":"530"})"),
                 true,
                 "",
                 true,
                 {"Сахар низкий"}},
        PollCase{"SameTsAcceptedAndChecked",
                 answering(200, R"({"value":5.4,"status":"низкий","ts":"500","phrase":"Низко"})"),
                 readingOf(R"({"value":"5.4","status":"низкий","ts":"500","phrase":"Низко"})"),
                 true,
                 "",
                 true,
                 {"Сахар низкий"}},
        PollCase{"OlderKeptWithoutACheck",
                 answering(200, R"({"value":3.1,"status":"низкий","ts":400})"),
                 kHeld,
                 true,
                 "",
                 true,
                 {}},
        PollCase{"WithoutTsKept", answering(200, R"({"value":3.1,"status":"низкий"})"), kHeld, true, "", true, {}},
        PollCase{"EmptyArray", answering(200, "[]"), {}, false, "сервер ответил 200", true, {}},
        PollCase{"NotJson", answering(200, "<html>oops</html>"), {}, false, "сервер ответил 200", true, {}},
        PollCase{"Unauthorized", answering(401, R"({"error":"expired"})"), {}, false, "войдите в аккаунт", false, {}},
        PollCase{"ServerError", answering(500, "{}"), {}, false, "сервер ответил 500", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Poll, AfterA401TheNextPollMakesNoRequest) {
    fake.processes.setScript(answering(401, "{}"));
    poll();
    const auto requests = fake.processes.runs().size();
    poll();
    EXPECT_EQ(fake.processes.runs().size(), requests);
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: войдите в аккаунт");
}

TEST_F(Poll, AGoodButEmptyAnswerSaysThereIsNoData) {
    fake.processes.setScript(answering(200, R"({"value":null})"));
    poll();
    EXPECT_TRUE(app->state().reading.empty());
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: нет данных");
}

// The server goes silent after one good answer: the reading stays, its age and the silence
// show up as the clock runs, and it turns grey after three minutes.
TEST_F(Poll, WhenTheServerFallsSilentTheReadingAgesAndGreys) {
    const Time start = fake.clock.now();
    fake.processes.setScript(answering(200, R"({"value":5.43,"arrow":"→","status":"норма","phrase":"В норме","ts":)" +
                                                std::to_string(start - 300) + "}"));
    app->start();
    fake.settle();
    ASSERT_EQ(fake.item.title, "5,4→");
    fake.processes.setScript(silence());

    const auto runFor = [&](double seconds) {
        for (double t = 0; t < seconds; t += 15) {
            fake.advance(15);
            fake.settle();
        }
    };
    runFor(165);  // 2:45 since the good answer
    EXPECT_EQ(fake.item.tooltip, "В норме");
    EXPECT_EQ(fake.item.style.color, Color::named(Color::Name::Text));
    runFor(15);  // 3:00: silent for three minutes, not yet out of date
    EXPECT_EQ(fake.item.tooltip, "Нет связи с сервером 3 мин. Последнее: В норме");
    EXPECT_EQ(fake.item.style.color, Color::named(Color::Name::Text));
    runFor(15);  // 3:15
    EXPECT_EQ(fake.item.style.color, Color::named(Color::Name::SecondaryText));
    EXPECT_EQ(fake.badgeWindow.background, Color::srgb(0.22, 0.25, 0.32, 0.92));
    EXPECT_EQ(fake.item.title, "5,4→");  // five minutes old plus 3:15: no age yet
    runFor(165);                         // the measurement is 11 minutes old
    EXPECT_EQ(fake.item.title, "5,4→·11м");
    EXPECT_EQ(app->state().lastError, "нет связи с сервером");
}

// Back online, on the fake clock: a poll at once; when it gets no answer, one more after
// BackOnlineRetry::kDelaySeconds, and no more; when it gets an answer, none.
struct BackOnlineCase {
    const char* name;
    bool firstAnswers;
    std::size_t requestsAfterTheDelay;
};
void PrintTo(const BackOnlineCase& c, std::ostream* os) {
    *os << c.name;
}

class BackOnline : public Poll, public ::testing::WithParamInterface<BackOnlineCase> {};

TEST_P(BackOnline, PollsAtOnceAndRetriesOnceAfterAFailure) {
    fake.processes.setScript(GetParam().firstAnswers ? answering(200, R"({"value":5.4})") : silence());
    app->backOnline();
    app->backOnline();  // the network came back as well: the in-flight guard holds
    fake.settle();
    ASSERT_EQ(fake.processes.runs().size(), 1u) << "one poll at once";
    fake.advance(BackOnlineRetry::kDelaySeconds - 0.1);
    fake.settle();
    EXPECT_EQ(fake.processes.runs().size(), 1u) << "not before the delay";
    fake.advance(0.1);
    fake.settle();
    EXPECT_EQ(fake.processes.runs().size(), GetParam().requestsAfterTheDelay);
    fake.advance(60);  // the retry failed too: nothing more than the timers would do (none here)
    fake.settle();
    EXPECT_EQ(fake.processes.runs().size(), GetParam().requestsAfterTheDelay) << "once, not every few seconds";
}

INSTANTIATE_TEST_SUITE_P(Cases, BackOnline,
                         ::testing::Values(BackOnlineCase{"FirstPollFails", false, 2},
                                           BackOnlineCase{"FirstPollAnswers", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackOnlineRetry, OnlyTheFirstPollAfterComingBackCounts) {
    BackOnlineRetry rule;
    EXPECT_EQ(rule.pollEnded(false), std::nullopt) << "an ordinary failed poll: the timer goes on";
    rule.backOnline();
    EXPECT_EQ(rule.pollEnded(false), BackOnlineRetry::kDelaySeconds);
    EXPECT_EQ(rule.pollEnded(false), std::nullopt) << "the retry failing is not retried";
    rule.backOnline();
    EXPECT_EQ(rule.pollEnded(true), std::nullopt);
    EXPECT_EQ(rule.pollEnded(false), std::nullopt);
}

}  // namespace
}  // namespace glucolamp
