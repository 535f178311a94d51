/*
 * Drives a started App through simulated minutes and counts what reaches the fake notifier and
 * sound player. A test begins with startWith, which sets the answer to the polls and starts the
 * App; it may swap that answer later and moves time with minutes. The ts of a reading matters as
 * much as its status: the same ts again is no new data, so a test that holds one reading for 20
 * minutes also meets the no-data alarm unless it sets that to zero. Two tables cover the settings
 * of the two alarms.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "support/Deliver.h"

// The alarms that follow the clock: the urgent low's sound until someone has seen it, and the
// alarm when the data stops. Everything runs on the fake clock, the App's own timers included.
namespace glucolamp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The value stays 3.0 whatever the status, so what differs between readings here is the status
// word and ts. ts is in seconds, like the fake clock.
std::string reading(const char* status, double ts) {
    return nlohmann::json{{"value", 3.0}, {"status", status}, {"phrase", "Фраза"}, {"ts", ts}}.dump();
}

class Alarms : public ::testing::Test {
protected:
    void SetUp() override { fake.settings.setToken("t0ken"); }
    // Starts the App with the service answering this; every poll then gets the same answer.
    void startWith(fake::FakeChildProcess::Script curl) {
        fake.processes.setScript(std::move(curl));
        app->start();
        fake.settle();
    }
    void answer(fake::FakeChildProcess::Script curl) { fake.processes.setScript(std::move(curl)); }
    // The clock runs on for whole minutes, with every poll answered as the script says.
    void minutes(double count) {
        // Four steps of 15 seconds make a minute, so 19.75 gives 79 steps; a count that is not a
        // multiple of 0.25 rounds up to the next step. Settling after each step lets the timers
        // and polls that fell due finish before the clock moves on.
        for (int step = 0; step < count * 4; ++step) {
            fake.advance(15);
            fake.settle();
        }
    }
    std::size_t urgentSounds() const {
        return static_cast<std::size_t>(
            std::count(fake.sounds.played.begin(), fake.sounds.played.end(), AlertSound::Urgent));
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> titles;
        for (const auto& posted : fake.notifier.posted) titles.push_back(posted.title);
        return titles;
    }

    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
    const Time t0 = fake.clock.now();
};

TEST_F(Alarms, TheUrgentLowHasItsOwnSoundAndCanBeAcknowledged) {
    startWith(test::answering(200, reading("срочно низкий", t0)));
    ASSERT_EQ(fake.notifier.posted.size(), 1u);
    const Notification& urgent = fake.notifier.posted[0];
    EXPECT_EQ(urgent.title, "⚠️ Срочно: сахар очень низкий");
    EXPECT_EQ(urgent.urgency, Urgency::Critical);
    EXPECT_EQ(urgent.sound, AlertSound::Urgent);
    EXPECT_TRUE(urgent.acknowledgeable);

    test::deliver(fake, *app, reading("низкий", t0 + 60));
    ASSERT_EQ(fake.notifier.posted.size(), 2u);
    EXPECT_EQ(fake.notifier.posted[1], (Notification{"Сахар низкий", "Фраза"}));  // the ordinary sound
}

// How the urgent low's sound repeats, by what the user does between the checks.
struct RepeatCase {
    const char* name;
    std::optional<double> everyMinutes;  // the setting; nothing: absent
    bool notificationsOn;
    const char* acknowledgedBy;  // after 7 minutes: "notification", "menu" or nullptr
    // With the default of 5 minutes the repeats fall at 5, 10, 15 and 20, which makes 4;
    // acknowledged at 7, just the first remains. At 3 minutes the seventh falls exactly on minute
    // 21 and still counts.
    std::size_t soundsIn21Minutes;
};
void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class UrgentRepeat : public Alarms, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(UrgentRepeat, SoundsUntilSeen) {
    const RepeatCase& c = GetParam();
    // One ts held for 21 minutes would raise the no-data alarm at 20 and upset the count of
    // notifications below.
    fake.settingsStore.setRaw("noDataAlertMinutes", 0.0);  // the same measurement all along
    if (c.everyMinutes) fake.settingsStore.setRaw("urgentRepeatMinutes", *c.everyMinutes);
    fake.settings.setNotify(c.notificationsOn);
    startWith(test::answering(200, reading("срочно низкий", t0)));
    minutes(7);
    // Compared as std::string to match the text and not the pointer; null is tested first because
    // a string cannot be built from it.
    if (c.acknowledgedBy && std::string(c.acknowledgedBy) == "notification") fake.notifier.acknowledge();
    if (c.acknowledgedBy && std::string(c.acknowledgedBy) == "menu") app->rebuildMenu();
    minutes(14);
    // The announcement's own sound is the notification's; these are the repeats.
    EXPECT_EQ(urgentSounds(), c.soundsIn21Minutes);
    EXPECT_EQ(fake.notifier.posted.size(), c.notificationsOn ? 1u : 0u);  // "still very low" comes at 30
}

INSTANTIATE_TEST_SUITE_P(Table, UrgentRepeat,
                         ::testing::Values(RepeatCase{"EveryFiveMinutesByDefault", std::nullopt, true, nullptr, 4},
                                           RepeatCase{"TheActionStopsIt", std::nullopt, true, "notification", 1},
                                           RepeatCase{"OpeningTheMenuStopsIt", std::nullopt, true, "menu", 1},
                                           RepeatCase{"EveryThreeMinutesWhenSet", 3.0, true, nullptr, 7},
                                           RepeatCase{"ZeroTurnsItOff", 0.0, true, nullptr, 0},
                                           RepeatCase{"NegativeMeansTheDefault", -1.0, true, nullptr, 4},
                                           RepeatCase{"SilentWithNotificationsOff", std::nullopt, false, nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// An acknowledgement holds for the whole episode, and the ordinary low in between is what ends it.
// The last six minutes leave up to one for a poll to find the new urgent low and five for a single
// repeat.
TEST_F(Alarms, AcknowledgedItStaysQuietUntilTheUrgentLowEndsAndComesBack) {
    fake.settingsStore.setRaw("noDataAlertMinutes", 0.0);
    startWith(test::answering(200, reading("срочно низкий", t0)));
    fake.notifier.acknowledge();
    minutes(20);
    EXPECT_EQ(urgentSounds(), 0u);

    answer(test::answering(200, reading("низкий", t0 + 1200)));
    minutes(1);
    answer(test::answering(200, reading("срочно низкий", t0 + 1260)));
    minutes(6);
    EXPECT_EQ(urgentSounds(), 1u);  // a new episode: announced again, then repeated
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"⚠️ Срочно: сахар очень низкий", "Сахар низкий",
                                        "⚠️ Срочно: сахар очень низкий"}));
}

// Neither a menu rebuild nor an acknowledgement is kept for later: the urgent low that follows
// still repeats within six minutes.
TEST_F(Alarms, AnAcknowledgementOutsideAnUrgentLowMeansNothing) {
    startWith(test::answering(200, reading("норма", t0)));
    app->rebuildMenu();
    fake.notifier.acknowledge();
    answer(test::answering(200, reading("срочно низкий", t0 + 30)));
    minutes(6);
    EXPECT_EQ(urgentSounds(), 1u);
}

TEST_F(Alarms, TheRepeatEndsWithTheApp) {
    startWith(test::answering(200, reading("срочно низкий", t0)));
    app.reset();
    fake.notifier.acknowledge();  // a late call from the notifier reaches nothing
    fake.settle();
    EXPECT_TRUE(fake.sounds.played.empty());
}

// The alarm when the data stops, by how the service behaves after a first measurement.
TEST_F(Alarms, NoAnswerFor20MinutesRaisesOneAlarm) {
    startWith(test::answering(200, reading("норма", t0)));
    answer(test::silence());
    // 79 steps end 15 seconds short of the limit and the next one lands on it, so the alarm comes
    // at exactly 20 minutes.
    minutes(19.75);
    EXPECT_THAT(fake.notifier.posted, IsEmpty());
    minutes(0.25);
    EXPECT_THAT(fake.notifier.posted, ElementsAre(Notification{"Нет новых данных 20 мин", "Нет связи с сервером"}));
    minutes(60);
    EXPECT_EQ(fake.notifier.posted.size(), 1u);  // once per episode
}

TEST_F(Alarms, TheSameMeasurementAgainIsNoNewData) {
    startWith(test::answering(200, reading("норма", t0)));
    minutes(20);
    EXPECT_THAT(fake.notifier.posted,
                ElementsAre(Notification{"Нет новых данных 20 мин", "Сервер не получает новых измерений"}));

    // A new measurement ends the episode; the next one counts from it.
    answer(test::answering(200, reading("норма", t0 + 1500)));
    minutes(1);
    answer(test::silence());
    // The second alarm comes between 39.5 and 40.5 minutes after t0, which is 20 minutes from the
    // new reading's arrival. Its ts lies at minute 25, and counting from that would give 45.
    minutes(18.5);
    EXPECT_EQ(fake.notifier.posted.size(), 1u);
    minutes(1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Нет новых данных 20 мин", "Нет новых данных 20 мин"}));
}

TEST_F(Alarms, NewMeasurementsKeepItQuiet) {
    startWith(test::answering(200, reading("норма", t0)));
    // Status and value stay the same; ts alone moves, a minute for each minute, and that is enough
    // to restart the wait.
    for (int minute = 1; minute <= 60; ++minute) {
        answer(test::answering(200, reading("норма", t0 + minute * 60)));
        minutes(1);
    }
    EXPECT_THAT(fake.notifier.posted, IsEmpty());
}

struct NoDataCase {
    const char* name;
    // Typed as a store value and not a number so that the table can put in a string: "5" gives the
    // default 20 minutes, not 5.
    std::optional<fake::FakeSettingsStore::Value> minutesSetting;
    bool notificationsOn;
    bool signedIn;
    std::vector<std::string> titlesIn60Minutes;
};
void PrintTo(const NoDataCase& c, std::ostream* os) {
    *os << c.name;
}

class NoDataSetting : public Alarms, public ::testing::WithParamInterface<NoDataCase> {};

// The service is silent from the start, so the wait runs even though no measurement has come yet.
// One title in 60 minutes also shows that the alarm does not repeat.
TEST_P(NoDataSetting, FollowsTheSettingsAndTheAccount) {
    const NoDataCase& c = GetParam();
    if (c.minutesSetting) fake.settingsStore.setRaw("noDataAlertMinutes", *c.minutesSetting);
    fake.settings.setNotify(c.notificationsOn);
    // Takes back the token from SetUp, and has to come before startWith so that the App starts
    // signed out.
    if (!c.signedIn) fake.settings.setToken("");
    startWith(test::silence());
    minutes(60);
    EXPECT_EQ(titles(), c.titlesIn60Minutes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoDataSetting,
    ::testing::Values(NoDataCase{"TwentyMinutesByDefault", std::nullopt, true, true, {"Нет новых данных 20 мин"}},
                      NoDataCase{"FortyFiveWhenSet", 45.0, true, true, {"Нет новых данных 45 мин"}},
                      NoDataCase{"ZeroTurnsItOff", 0.0, true, true, {}},
                      NoDataCase{"AStringMeansTheDefault", std::string("5"), true, true, {"Нет новых данных 20 мин"}},
                      NoDataCase{"SilentWithNotificationsOff", std::nullopt, false, true, {}},
                      NoDataCase{"NothingWhileSignedOut", std::nullopt, true, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp
