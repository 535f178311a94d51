#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/App.h"
#include "fake/FakePlatform.h"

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

TEST_F(Launch, WithoutATokenTheDialogComesBeforeTheFirstTitle) {
    auto app = App::create(fake.platform);
    std::string titleWhileOpen = "unset";
    fake.dialog.whileOpen = [&] { titleWhileOpen = fake.item.title; };
    const auto trace = launchTrace(*app);
    EXPECT_EQ(titleWhileOpen, "");  // the status item is still empty while the dialog is open
    std::size_t dialog = 0, title = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i] == "dialog.run" && !dialog) dialog = i;
        if (trace[i].rfind("item.title", 0) == 0 && !title) title = i;
    }
    ASSERT_GT(dialog, 0u);
    EXPECT_LT(dialog, title);
    EXPECT_EQ(trace[1], "badge.show");  // the badge is on screen before the dialog
    EXPECT_EQ(trace.back(), "main.timer 15");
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
    auto onRange = app->chart().onRange;
    auto onClick = app->badge().onClick;
    app.reset();
    fake.trace.clear();
    fake.advance(60);
    onRange(3);
    onClick();
    EXPECT_TRUE(fake.trace.empty());
}

}  // namespace
}  // namespace glucolamp
