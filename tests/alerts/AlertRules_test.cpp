#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/fake/FakePlatform.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Titles = std::vector<std::string>;

// One accepted reading at a minute after the start; nullptr leaves the key out.
struct Step {
    double minute;
    const char* status;
    const char* trend;
    Titles titles;  // the notifications this check raises
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const Sequence& c, std::ostream* os) {
    *os << c.name;
}

class AlertSequence : public ::testing::TestWithParam<Sequence> {
protected:
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_P(AlertSequence, RaisesWhatTheRulesSay) {
    const Time start = fake.clock.now();
    for (const auto& step : GetParam().steps) {
        fake.clock.set(start + step.minute * 60);
        Reading data{{"phrase", "Фраза"}};
        if (step.status) data["status"] = step.status;
        if (step.trend) data["trend"] = step.trend;
        app->data = data;
        fake.notifier.posted.clear();
        app->checkAlerts();
        Titles titles;
        for (const auto& posted : fake.notifier.posted) {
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
    void check(const char* status, const char* trend = "стабильно") {
        app->data = Reading{{"status", status}, {"trend", trend}, {"phrase", "Фраза"}};
        app->checkAlerts();
    }
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_F(Alerts, ThePhraseIsTheBodyAndAMissingOneGivesAnEmptyBody) {
    check("низкий");
    app->data = Reading{{"status", "норма"}};
    app->checkAlerts();
    EXPECT_THAT(fake.notifier.posted, ElementsAre(fake::FakeNotifier::Posted{"Сахар низкий", "Фраза"},
                                                  fake::FakeNotifier::Posted{"Сахар вернулся в норму", ""}));
}

TEST_F(Alerts, SwitchedOffTheLowClockStillRestarts) {
    Settings::setNotify(false);
    check("низкий");
    EXPECT_THAT(fake.notifier.posted, IsEmpty());
    Settings::setNotify(true);
    fake.clock.advance(29 * 60);
    check("низкий");
    EXPECT_THAT(fake.notifier.posted, IsEmpty());  // the repeat counts from the suppressed announcement
    fake.clock.advance(60);
    check("низкий");
    EXPECT_THAT(fake.notifier.posted, ElementsAre(fake::FakeNotifier::Posted{"Сахар всё ещё низкий", "Фраза"}));
}

TEST_F(Alerts, SwitchedOffTheFallClockStillRestarts) {
    Settings::setNotify(false);
    check("норма", "быстро падает");
    EXPECT_THAT(fake.notifier.posted, IsEmpty());
    Settings::setNotify(true);
    fake.clock.advance(19 * 60);
    check("норма");
    check("норма", "быстро падает");
    EXPECT_THAT(fake.notifier.posted, IsEmpty());
    fake.clock.advance(60);
    check("норма");
    check("норма", "быстро падает");
    EXPECT_THAT(fake.notifier.posted, ElementsAre(fake::FakeNotifier::Posted{"Сахар быстро падает", "Фраза"}));
}

TEST_F(Alerts, ForceShowsEvenWhenSwitchedOff) {
    Settings::setNotify(false);
    app->notify("Не удалось", "текст", false);
    app->notify("Не удалось", "текст", true);
    EXPECT_THAT(fake.notifier.posted, ElementsAre(fake::FakeNotifier::Posted{"Не удалось", "текст"}));
}

TEST_F(Alerts, DueRestartsTheClockOnlyOnYes) {
    const Time t0 = fake.clock.now();
    EXPECT_TRUE(app->due("fall", 20));
    EXPECT_EQ(app->lastNotified.at("fall"), t0);
    fake.clock.advance(20 * 60 - 1);
    EXPECT_FALSE(app->due("fall", 20));
    EXPECT_EQ(app->lastNotified.at("fall"), t0);
    EXPECT_TRUE(app->due("rise", 20));  // keys are independent
    fake.clock.advance(1);
    EXPECT_TRUE(app->due("fall", 20));  // exactly the interval: due again
    EXPECT_EQ(app->lastNotified.at("fall"), t0 + 20 * 60);
}

TEST_F(Alerts, AClockSetBackKeepsAKeyWaiting) {
    const Time t0 = fake.clock.now();
    EXPECT_TRUE(app->due("low", 0));
    fake.clock.set(t0 - 3600);
    EXPECT_FALSE(app->due("low", 0));
    EXPECT_FALSE(app->due("low", 30));
    fake.clock.set(t0);
    EXPECT_TRUE(app->due("low", 0));
}

}  // namespace
}  // namespace glucolamp
