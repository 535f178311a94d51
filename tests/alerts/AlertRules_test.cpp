/*
 * Feeds the App one reading after another through test::deliver and compares the notifications
 * with the alert rules. What a reading raises depends on its status and trend, on those remembered
 * from before, and on the keyed times in lastNotified. The table replays whole sequences and looks
 * at each step's notifications alone, while the Alerts fixture lets them pile up over a test and
 * also tries the notify switch and a clock set back. Time stands still unless a test moves it, so
 * checks in a row share one instant.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "support/Deliver.h"

namespace glucolamp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Titles = std::vector<std::string>;

// A reading with this status and trend (nullptr leaves the member out), as the service sends it.
std::string answer(const char* status, const char* trend) {
    nlohmann::json body{{"phrase", "Фраза"}};
    if (status) body["status"] = status;
    if (trend) body["trend"] = trend;
    return body.dump();
}

// One accepted reading at a minute after the start; nullptr leaves the key out.
struct Step {
    // Counted from the start of the sequence, not from the step before; 29.99 is 1799.4 seconds,
    // just short of a 30-minute limit.
    double minute;
    const char* status;
    const char* trend;
    // In the order they are raised: a return to normal comes before a fast trend found by the same
    // check.
    Titles titles;  // the notifications this check raises
};

struct Sequence {
    const char* name;
    // All steps go through one App, so each is judged by what the earlier ones left behind.
    std::vector<Step> steps;
};
void PrintTo(const Sequence& c, std::ostream* os) {
    *os << c.name;
}

// Each reading comes as the answer to a poll; without "ts" every one is taken and checked.
class AlertSequence : public ::testing::TestWithParam<Sequence> {
protected:
    AlertSequence() { fake.settings.setToken("t0ken"); }
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_P(AlertSequence, RaisesWhatTheRulesSay) {
    const Time start = fake.clock.now();
    for (const auto& step : GetParam().steps) {
        fake.clock.set(start + step.minute * 60);
        // Cleared so that a step is matched against its own titles; what the App remembers is
        // untouched.
        fake.notifier.posted.clear();
        test::deliver(fake, *app, answer(step.status, step.trend));
        Titles titles;
        for (const auto& posted : fake.notifier.posted) {
            // The comparison below works both ways: the first urgent announcement has to be
            // critical, and any other title must not be, the "still very low" reminder included.
            titles.push_back(posted.title);
            // Only the urgent low must not be missed: critical, kept on screen until dismissed.
            EXPECT_EQ(posted.urgency == Urgency::Critical,
                      posted.title == "⚠️ Срочно: сахар очень низкий")
                << posted.title;
        }
        EXPECT_EQ(titles, step.titles) << "at minute " << step.minute;
    }
}

const Titles kNone;

// Turning urgent restarts the low clock, so an urgent low at 10 moves the reminder from 30 to 40.
// A fast trend is announced when it differs from the remembered one and its own 20-minute clock is
// due: a fall at 1 silences one at 10 and allows one at 21. A reading without a status leaves the
// remembered trend alone, so the fall at 25 is no change. "низкий уровень" is not announced as
// low, yet it contains that word, and with no clock set its reminder is due at once. The escapes
// spell й and ё as a letter plus a mark.
INSTANTIATE_TEST_SUITE_P(
    Table, AlertSequence,
    ::testing::Values(
        Sequence{"FirstReadingLow", {{0, "низкий", nullptr, {"Сахар низкий"}}}},
        Sequence{"FirstReadingNormal", {{0, "норма", nullptr, kNone}}},
        Sequence{"LowThenNormal",
                 {{0, "низкий", nullptr, {"Сахар низкий"}}, {1, "норма", nullptr, {"Сахар вернулся в норму"}}}},
        Sequence{"HighThenNormal", {{0, "высокий", nullptr, {"Сахар высокий"}}, {1, "норма", nullptr, kNone}}},
        Sequence{"NoDataBreaksTheReturn",
                 {{0, "низкий", nullptr, {"Сахар низкий"}},
                  {1, "нет данных", nullptr, kNone},
                  {2, "норма", nullptr, kNone}}},
        Sequence{"StillLowEveryThirtyMinutes",
                 {{0, "низкий", nullptr, {"Сахар низкий"}},
                  {0.5, "низкий", nullptr, kNone},
                  {29, "низкий", nullptr, kNone},
                  {29.99, "низкий", nullptr, kNone},
                  {30, "низкий", nullptr, {"Сахар всё ещё низкий"}},
                  {30.5, "низкий", nullptr, kNone},
                  {59.5, "низкий", nullptr, kNone},
                  {60, "низкий", nullptr, {"Сахар всё ещё низкий"}}}},
        Sequence{"UrgentInterruptsTheLowClock",
                 {{0, "низкий", nullptr, {"Сахар низкий"}},
                  {10, "срочно низкий", nullptr, {"⚠️ Срочно: сахар очень низкий"}},
                  {30, "срочно низкий", nullptr, kNone},
                  {40, "срочно низкий", nullptr, {"⚠️ Сахар всё ещё очень низкий"}}}},
        Sequence{"UrgentThenLow",
                 {{0, "срочно низкий", nullptr, {"⚠️ Срочно: сахар очень низкий"}},
                  {1, "низкий", nullptr, {"Сахар низкий"}}}},
        Sequence{"VeryHighForHoursOnce",
                 {{0, "очень высокий", nullptr, {"Сахар очень высокий"}},
                  {60, "очень высокий", nullptr, kNone},
                  {180, "очень высокий", nullptr, kNone},
                  {181, "высокий", nullptr, {"Сахар высокий"}}}},
        Sequence{"FastFallOncePerTwentyMinutes",
                 {{0, "норма", "стабильно", kNone},
                  {1, "норма", "быстро падает", {"Сахар быстро падает"}},
                  {2, "норма", "стабильно", kNone},
                  {10, "норма", "быстро падает", kNone},
                  {12, "норма", "стабильно", kNone},
                  {21, "норма", "быстро падает", {"Сахар быстро падает"}},
                  {30, "норма", "быстро падает", kNone}}},
        Sequence{"FallAndRiseHaveTheirOwnClocks",
                 {{0, "норма", "быстро падает", {"Сахар быстро падает"}},
                  {1, "норма", "быстро растёт", {"Сахар быстро растёт"}},
                  {2, "норма", "быстро падает", kNone},
                  {21, "норма", "быстро растёт", {"Сахар быстро растёт"}}}},
        Sequence{"HighShutsTheTrendOff",
                 {{0, "высокий", "быстро растёт", {"Сахар высокий"}}, {1, "высокий", "быстро растёт", kNone}}},
        Sequence{"TrendRememberedWhileLow",
                 {{0, "низкий", "быстро падает", {"Сахар низкий"}},
                  {1, "норма", "быстро падает", {"Сахар вернулся в норму"}}}},
        Sequence{"BackToNormalAndAFastTrendTogether",
                 {{0, "низкий", "стабильно", {"Сахар низкий"}},
                  {1, "норма", "быстро растёт", {"Сахар вернулся в норму", "Сахар быстро растёт"}}}},
        Sequence{"MissingStatusCountsAsAChange",
                 {{0, "низкий", nullptr, {"Сахар низкий"}},
                  {1, nullptr, nullptr, kNone},
                  {2, "низкий", nullptr, {"Сахар низкий"}}}},
        Sequence{"MissingStatusKeepsThePreviousTrend",
                 {{0, "норма", "быстро падает", {"Сахар быстро падает"}},
                  {1, nullptr, "стабильно", kNone},
                  {25, "норма", "быстро падает", kNone}}},
        Sequence{"ContainingLowIsLowForTheRepeatOnly",
                 {{0, "низкий уровень", "быстро падает", kNone},
                  {1, "низкий уровень", "быстро падает", {"Сахар всё ещё низкий"}}}},
        Sequence{"CanonicallyEquivalentFormsAreEqual",
                 {{0, "низки\u0438\u0306", nullptr, {"Сахар низкий"}},
                  {1, "низкий", nullptr, kNone},
                  {2, "норма", "быстро раст\u0435\u0308т", {"Сахар вернулся в норму", "Сахар быстро растёт"}},
                  {3, "норма", "быстро растёт", kNone}}},
        Sequence{"WordsAreCaseSensitive", {{0, "Низкий", nullptr, kNone}, {1, "норма", "Быстро падает", kNone}}}),
    [](const auto& info) { return std::string(info.param.name); });

class Alerts : public ::testing::Test {
protected:
    Alerts() { fake.settings.setToken("t0ken"); }
    // The default trend is steady, which makes the next fast fall count as a change; a fast fall
    // straight after another would not.
    void check(const char* status, const char* trend = "стабильно") {
        test::deliver(fake, *app, answer(status, trend));
    }
    Titles titles() const {
        Titles titles;
        for (const auto& posted : fake.notifier.posted) titles.push_back(posted.title);
        return titles;
    }
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_F(Alerts, ThePhraseIsTheBodyAndAMissingOneGivesAnEmptyBody) {
    check("низкий");
    // This answer has no phrase key, and the alert is raised all the same.
    test::deliver(fake, *app, R"({"status":"норма"})");
    EXPECT_THAT(fake.notifier.posted,
                ElementsAre(Notification{"Сахар низкий", "Фраза"}, Notification{"Сахар вернулся в норму", ""}));
}

// Turning low while switched off posts nothing but still sets the low clock, so switching on again
// does not bring the reminder at once. 29 minutes and then 60 seconds more reach the 30-minute
// limit.
TEST_F(Alerts, SwitchedOffTheLowClockStillRestarts) {
    fake.settings.setNotify(false);
    check("низкий");
    EXPECT_THAT(fake.notifier.posted, IsEmpty());
    fake.settings.setNotify(true);
    fake.clock.advance(29 * 60);
    check("низкий");
    EXPECT_THAT(fake.notifier.posted, IsEmpty());  // the repeat counts from the suppressed announcement
    fake.clock.advance(60);
    check("низкий");
    EXPECT_THAT(fake.notifier.posted, ElementsAre(Notification{"Сахар всё ещё низкий", "Фраза"}));
}

TEST_F(Alerts, SwitchedOffTheFallClockStillRestarts) {
    fake.settings.setNotify(false);
    check("норма", "быстро падает");
    EXPECT_THAT(fake.notifier.posted, IsEmpty());
    fake.settings.setNotify(true);
    fake.clock.advance(19 * 60);
    // A steady reading has to come between: without it the fall would be an unchanged trend and
    // stay quiet whatever the clock says. With it, the clock alone decides between silence at 19
    // minutes and an alert at 20.
    check("норма");
    check("норма", "быстро падает");
    EXPECT_THAT(fake.notifier.posted, IsEmpty());
    fake.clock.advance(60);
    check("норма");
    check("норма", "быстро падает");
    EXPECT_THAT(fake.notifier.posted, ElementsAre(Notification{"Сахар быстро падает", "Фраза"}));
}

// Alerts follow the switch; a failure the user must hear of (launch at login) is shown anyway.
TEST_F(Alerts, ForceShowsEvenWhenSwitchedOff) {
    fake.settings.setNotify(false);
    check("низкий");
    // The error makes the toggle fail, and its text ends the message. The low alert before it was
    // held back by the switch, so the failure is the one notification posted.
    fake.autostart.error = "текст";
    app->toggleLaunchAtLogin();
    EXPECT_THAT(fake.notifier.posted, ElementsAre(Notification{"Glucolamp", "Не удалось изменить автозапуск: текст"}));
}

// The fast-fall alert asks the "fall" clock each time the trend turns to a fast fall.
TEST_F(Alerts, DueRestartsTheClockOnlyOnYes) {
    const Time t0 = fake.clock.now();
    check("норма", "быстро падает");  // due
    EXPECT_EQ(app->state().lastNotified.at("fall"), t0);
    // One second short: 1199 of 1200. Had the refused check restarted the clock, the fall one
    // second later would be refused as well and the key would not move to t0 + 1200.
    fake.clock.advance(20 * 60 - 1);
    check("норма");
    check("норма", "быстро падает");  // not due
    EXPECT_EQ(app->state().lastNotified.at("fall"), t0);
    check("норма", "быстро растёт");  // keys are independent: due
    fake.clock.advance(1);
    check("норма");
    check("норма", "быстро падает");  // exactly the interval: due again
    EXPECT_EQ(app->state().lastNotified.at("fall"), t0 + 20 * 60);
    EXPECT_THAT(titles(), ElementsAre("Сахар быстро падает", "Сахар быстро растёт", "Сахар быстро падает"));
}

// Turning low restarts the "low" clock; staying low repeats once it is 30 minutes old.
TEST_F(Alerts, AClockSetBackKeepsAKeyWaiting) {
    const Time t0 = fake.clock.now();
    check("низкий");
    EXPECT_EQ(app->state().lastNotified.at("low"), t0);
    // The clock goes back an hour. Turning low is still announced, because a change of status does
    // not wait for the clock; what stays as it was is the key's time.
    fake.clock.set(t0 - 3600);
    check("норма");
    check("низкий");  // a restart the clock does not take: its time lies ahead
    EXPECT_EQ(app->state().lastNotified.at("low"), t0);
    // This is t0 - 1800, so the key's age is minus 30 minutes. The reminder needs an age of plus
    // 30, which is reached at t0 + 1800.
    fake.clock.set(t0 - 3600 + 30 * 60);
    check("низкий");  // 30 minutes after the set-back check, still not due
    fake.clock.set(t0 + 30 * 60);
    check("низкий");  // 30 minutes after the key's time: due
    EXPECT_EQ(app->state().lastNotified.at("low"), t0 + 30 * 60);
    EXPECT_THAT(titles(),
                ElementsAre("Сахар низкий", "Сахар вернулся в норму", "Сахар низкий", "Сахар всё ещё низкий"));
}

}  // namespace
}  // namespace glucolamp
