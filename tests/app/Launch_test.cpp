#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "support/Deliver.h"

namespace glucolamp {
namespace {

using ::testing::ElementsAre;

class Launch : public ::testing::Test {
protected:
    // The launch's own calls, from the first step on (making the App already made the badge).
    fake::Trace launchTrace(App& app) {
        fake.trace.clear();
        app.start();
        return fake.trace;
    }
    fake::FakePlatform fake;
};

TEST_F(Launch, InitialStateIsConnectingWithNothingHeld) {
    auto app = App::create(fake.platform);
    const AppState& state = app->state();
    EXPECT_TRUE(state.reading.empty());
    EXPECT_EQ(state.lastError, "подключение…");
    EXPECT_LT(state.lastGoodAnswer, fake.clock.now() - 180);
    EXPECT_FALSE(state.polling);
    EXPECT_FALSE(state.previousStatus);
    EXPECT_FALSE(state.previousTrend);
    EXPECT_TRUE(state.lastNotified.empty());
    EXPECT_EQ(app->chart().hours(), 6);
    EXPECT_EQ(fake.badgeWindow.label, "…");
    EXPECT_FALSE(fake.badgeWindow.visible);
}

TEST_F(Launch, WithAStoredTokenNoDialogAndThePollStartsAtOnce) {
    fake.settings.setToken("t0ken");
    auto app = App::create(fake.platform);
    const auto trace = launchTrace(*app);
    const auto first = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < trace.size(); ++i)
            if (trace[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(first("dialog."), -1);
    EXPECT_EQ(trace[0], "item.openMenuOnClick");
    EXPECT_EQ(trace[1], "badge.show");
    EXPECT_EQ(trace[2], "notifier.prepare");
    EXPECT_LT(first("notifier.prepare"), first("item.title"));
    EXPECT_LT(first("item.title"), first("work.submit"));
    EXPECT_LT(first("work.submit"), first("main.timer 30"));
    EXPECT_LT(first("main.timer 30"), first("main.timer 15"));
    EXPECT_EQ(trace.back(), "main.timer 15");
    EXPECT_TRUE(app->chart().onRange);
    EXPECT_TRUE(app->badge().onClick);
}

// The keyring is read on the work queue: the dialog follows its answer, not the launch itself.
TEST_F(Launch, WithoutATokenTheDialogFollowsTheKeyringsAnswer) {
    auto app = App::create(fake.platform);
    std::string tooltipWhileOpen = "unset";
    fake.dialog.whileOpen = [&] { tooltipWhileOpen = fake.item.tooltip; };
    const auto launch = launchTrace(*app);
    EXPECT_EQ(launch[1], "badge.show");  // the badge is on screen before the dialog
    EXPECT_EQ(launch.back(), "main.timer 15");
    EXPECT_EQ(std::count(launch.begin(), launch.end(), "dialog.open"), 0) << "not before the keyring has answered";
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: подключение…");
    fake.settle();
    EXPECT_EQ(std::count(fake.trace.begin(), fake.trace.end(), "dialog.open"), 1);
    EXPECT_EQ(tooltipWhileOpen, "Glucolamp: подключение…");
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: войдите в аккаунт");
}

TEST_F(Launch, WithThePanelSettingOffTheBadgeStaysHidden) {
    fake.settings.setShowBadge(false);
    fake.settings.setToken("t0ken");
    auto app = App::create(fake.platform);
    const auto trace = launchTrace(*app);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "badge.show"), 0);
    EXPECT_FALSE(fake.badgeWindow.visible);
    EXPECT_EQ(trace[1], "notifier.prepare");
}

TEST_F(Launch, TimersPollEveryThirtyAndRedrawEveryFifteenSeconds) {
    fake.settings.setToken("t0ken");
    auto app = App::create(fake.platform);
    app->start();
    EXPECT_THAT(fake.main.timerIntervals(), ElementsAre(30, 15));
}

TEST_F(Launch, TimersAndCallbacksDoNothingOnceTheAppIsGone) {
    auto app = App::create(fake.platform);
    app->start();
    fake.settle();  // the launch's poll, which holds the App until its answer is handled
    auto onRange = app->chart().onRange;
    auto onClick = app->badge().onClick;
    app.reset();
    fake.trace.clear();
    fake.advance(60);
    onRange(3);
    onClick();
    EXPECT_TRUE(fake.trace.empty());
}

// What the keyring's first answer makes of the launch. Only an answer that no token is stored
// signs the user out and opens the sign-in dialog; a keyring that has not answered leaves the
// status at "подключение…" and is read again at the next poll.
enum class FirstRead { Found, NoItem, Refused, NoKeyring, NoAnswer };

struct FirstReadCase {
    const char* name;
    FirstRead keyring;
    int dialogs;
    const char* tooltip;
    std::optional<bool> signedIn;
    const char* accountRow;
    friend void PrintTo(const FirstReadCase& c, std::ostream* os) { *os << c.name; }
};

class FirstAnswer : public Launch, public ::testing::WithParamInterface<FirstReadCase> {};

TEST_P(FirstAnswer, DecidesBetweenSignedInSignedOutAndConnecting) {
    const auto& c = GetParam();
    if (c.keyring != FirstRead::NoItem) fake.settings.setToken("t0ken");
    fake.secrets.refusing = c.keyring == FirstRead::Refused;
    fake.secrets.absent = c.keyring == FirstRead::NoKeyring;
    fake.secrets.silent = c.keyring == FirstRead::NoAnswer;
    fake.processes.setScript(test::answering(200, R"({"value":5.4})"));
    auto app = App::create(fake.platform);
    app->start();
    fake.settle();
    fake.advance(20);  // a redraw of the timer
    fake.settle();
    EXPECT_EQ(static_cast<int>(fake.dialog.forms.size()), c.dialogs);
    EXPECT_EQ(fake.item.tooltip, c.tooltip);
    EXPECT_EQ(app->state().signedIn, c.signedIn);
    EXPECT_EQ(fake.processes.runs().size(), c.keyring == FirstRead::Found ? 1u : 0u) << "a request only with a token";
    app->rebuildMenu();
    ASSERT_EQ(fake.menu.items.size(), 13u);
    EXPECT_EQ(fake.menu.items[10].title, c.accountRow);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, FirstAnswer,
    ::testing::Values(
        FirstReadCase{"Found",     FirstRead::Found,     0, "Glucolamp: нет данных",        true,         "Выйти ()"},
        FirstReadCase{"NoItem",    FirstRead::NoItem,    1, "Glucolamp: войдите в аккаунт", false,        "Войти…"},
        FirstReadCase{"Refused",   FirstRead::Refused,   1, "Glucolamp: войдите в аккаунт", false,        "Войти…"},
        FirstReadCase{"NoKeyring", FirstRead::NoKeyring, 1, "Glucolamp: войдите в аккаунт", false,        "Войти…"},
        FirstReadCase{"NoAnswer",  FirstRead::NoAnswer,  0, "Glucolamp: подключение…",      std::nullopt, "Войти…"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A keyring slow to answer at login (started alongside every autostarted program): the read is
// still on its way through two redraws, then the answer comes.
TEST_F(Launch, AKeyringSlowToAnswerShowsConnectingAndNoDialogUntilItAnswers) {
    fake.settings.setToken("t0ken");
    fake.processes.setScript(test::answering(200, R"({"value":5.4})"));
    auto app = App::create(fake.platform);
    app->start();
    fake.advance(29);  // the work queue holds the read
    EXPECT_EQ(fake.work.pendingCount(), 1u);
    EXPECT_EQ(fake.item.title, "—");
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: подключение…");
    EXPECT_TRUE(fake.dialog.forms.empty());
    fake.settle();
    EXPECT_EQ(fake.item.title, "5,4");
    EXPECT_EQ(app->state().signedIn, true);
    EXPECT_TRUE(fake.dialog.forms.empty());
}

// A keyring without an answer at start is asked again at every poll; the first answer decides,
// and the dialog comes only then, once.
TEST_F(Launch, AKeyringWithoutAnAnswerIsAskedAgainAtTheNextPoll) {
    auto app = App::create(fake.platform);
    fake.secrets.silent = true;
    app->start();
    fake.settle();
    const auto reads = fake.secrets.lookupCount();
    fake.advance(30);
    fake.settle();
    EXPECT_EQ(fake.secrets.lookupCount(), reads + 1) << "one read per poll, no more";
    EXPECT_TRUE(fake.dialog.forms.empty());
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: подключение…");
    fake.secrets.silent = false;  // answers now: no item
    fake.advance(30);
    fake.settle();
    EXPECT_EQ(fake.dialog.forms.size(), 1u);
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: войдите в аккаунт");
    fake.advance(60);
    fake.settle();
    EXPECT_EQ(fake.dialog.forms.size(), 1u) << "the dialog comes once";
}

// The keyring asking the user at start (KeePassXC's "allow access", an unlock): "подключение…"
// and no dialog while its prompt is open, the keyring read again every few seconds; the user's
// answer counts then, not at the next poll, and the rechecks end with it.
class PromptAnswer : public Launch, public ::testing::WithParamInterface<bool /* allowed */> {};

TEST_P(PromptAnswer, CountsWithinSecondsAndEndsTheRechecks) {
    const bool allowed = GetParam();
    fake.settings.setToken("t0ken");
    fake.processes.setScript(test::answering(200, R"({"value":5.4})"));
    fake.secrets.prompting = true;
    auto app = App::create(fake.platform);
    app->start();
    fake.settle();
    const auto reads = fake.secrets.lookupCount();
    fake.advance(App::kPromptRecheckSeconds);
    fake.settle();
    EXPECT_EQ(fake.secrets.lookupCount(), reads + 1) << "read again while the prompt is open";
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: подключение…");
    EXPECT_TRUE(fake.dialog.forms.empty());

    fake.secrets.prompting = false;
    fake.secrets.refusing = !allowed;
    fake.advance(App::kPromptRecheckSeconds);
    fake.settle();
    EXPECT_EQ(fake.item.title, allowed ? "5,4" : "—");
    EXPECT_EQ(fake.dialog.forms.size(), allowed ? 0u : 1u);
    EXPECT_EQ(app->state().signedIn, allowed);
    const auto readsAfterTheAnswer = fake.secrets.lookupCount();
    fake.advance(20);  // short of the next poll
    fake.settle();
    EXPECT_EQ(fake.secrets.lookupCount(), readsAfterTheAnswer) << "no rechecks once answered";
}

INSTANTIATE_TEST_SUITE_P(AllowOrDeny, PromptAnswer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Allowed" : "Denied"; });

// Launch, polls, menu openings, a chart range, a sign-in, a sign-out and a 401: every keyring
// call (the reads, the sign-in's write, the removals) and every request runs on the work queue,
// none on the main thread.
TEST_F(Launch, TheMainThreadNeverCallsTheKeyringNorTheService) {
    fake.settings.setToken("t0ken");
    std::map<std::string, int> calls;
    std::size_t onMain = 0;
    const auto answer = test::answering(200, R"({"value":5.4,"token":"n3w"})");
    fake.processes.setScript([&](const ChildRun& run) {
        const std::string& address = run.args.back();
        ++calls["curl " + address.substr(address.rfind("/api/"), address.find('?') - address.rfind("/api/"))];
        if (!fake.work.running()) ++onMain;
        return answer(run);
    });
    fake.secrets.onCall = [&](const char* call) {
        ++calls[call];
        if (!fake.work.running()) ++onMain;
    };
    auto app = App::create(fake.platform);
    app->start();
    fake.settle();
    app->rebuildMenu();
    app->chart().onRange(12);
    app->badge().onClick();
    fake.advance(30);
    fake.settle();
    app->perform(Command::SignOut);
    fake.settle();
    fake.dialog.queueSignIn("a@example.org", "password1");
    app->perform(Command::SignIn);
    fake.settle();
    app->rebuildMenu();
    EXPECT_EQ(fake.menu.items[10].title, "Выйти (a@example.org)");
    fake.processes.setScript([&, refuse = test::answering(401, "{}")](const ChildRun& run) {
        if (!fake.work.running()) ++onMain;
        return refuse(run);
    });
    fake.advance(30);
    fake.settle();
    EXPECT_EQ(fake.secrets.itemCount(), 0u) << "the service said 401";
    EXPECT_EQ(app->state().signedIn, false);
    EXPECT_GT(calls["lookup"], 4);
    EXPECT_EQ(calls["store"], 1);
    EXPECT_EQ(calls["remove"], 2);
    EXPECT_GE(calls["curl /api/v1/auth/login"], 1);
    EXPECT_GE(calls["curl /api/v1/auth/logout"], 1);
    EXPECT_GE(calls["curl /api/v1/history"], 1);
    EXPECT_EQ(onMain, 0u);
}

}  // namespace
}  // namespace glucolamp
