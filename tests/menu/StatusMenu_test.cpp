/*
 * Checks the menu that App::rebuildMenu hands to the fake platform: its rows and their order, the
 * checkmarks and enabled states, and the chart thresholds that are updated by the same call. Tests
 * first put the App into a state through settings, autostart or a delivered poll, then rebuild,
 * because rows are a snapshot and do not follow later changes by themselves. One table varies the
 * settings and the account, another the service's answer. The last test reaches the rebuild
 * through a click on the badge instead of a direct call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "support/Deliver.h"

namespace glucolamp {
namespace {

using Kind = MenuItem::Kind;

// Builds an expected row to compare as a whole, so a wrong command or enabled flag fails as surely
// as a wrong title. The defaults describe an ordinary row: unchecked and enabled.
MenuItem row(std::string title, Command command, bool checked = false, bool enabled = true) {
    return MenuItem{Kind::Action, std::move(title), command, checked, enabled};
}
// For rows without text or command; the other fields keep MenuItem's own defaults, which the
// menu's separators and chart row must match too.
MenuItem ofKind(Kind kind) {
    MenuItem item;
    item.kind = kind;
    return item;
}

class StatusMenu : public ::testing::Test {
protected:
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

// With no token stored the account row offers signing in, and before any poll the status row shows
// connecting and is disabled.
TEST_F(StatusMenu, FirstOpeningWithTheDefaultsShowsThirteenRows) {
    app->rebuildMenu();
    const std::vector<MenuItem> expected = {
        row("Glucolamp: подключение…", Command::None, false, false),
        ofKind(Kind::Chart),
        ofKind(Kind::Separator),
        row("Уведомления на компьютере", Command::ToggleNotify, true),
        row("Плашка на экране", Command::ToggleBadge, true),
        row("Закрепить плашку", Command::ToggleLock, false),
        ofKind(Kind::Separator),
        row("Обновить", Command::Refresh),
        row("Открыть личный кабинет", Command::OpenAccountPage),
        row("Запускать при входе", Command::ToggleLaunchAtLogin),
        row("Войти…", Command::SignIn),
        ofKind(Kind::Separator),
        row("Выход", Command::Quit),
    };
    EXPECT_EQ(fake.menu.items, expected);
}

// The rows that follow the settings, launch at login and the account.
struct RowsCase {
    const char* name;
    // In these optional fields an unset value means the setting is never written, so the case
    // tests its default; `false` means it is stored as off.
    std::optional<std::string> token;
    std::optional<std::string> email;
    std::optional<bool> notify;
    std::optional<bool> badge;
    std::optional<bool> locked;
    bool launchAtLogin;
    // expected
    bool notifyChecked;
    bool badgeChecked;
    bool lockChecked;
    // Follows the badge, not the lock: with the badge off and the lock on, the row is checked but
    // disabled.
    bool lockEnabled;
    bool loginChecked;
    // The full title, with the stored e-mail in brackets when signed in; with none stored the
    // brackets stay, empty.
    const char* account;
    Command accountCommand;
};
void PrintTo(const RowsCase& c, std::ostream* out) {
    *out << c.name;
}

class Rows : public StatusMenu, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(Rows, ShowTheStateAtTheMomentOfOpening) {
    const auto& c = GetParam();
    // Storing a token is not enough for the account row: the poll has to run to its end before the
    // menu is built. Cases without a token skip the poll and stay signed out, even with an e-mail
    // stored.
    if (c.token) {
        fake.settings.setToken(*c.token);
        app->refresh();  // the App knows the account from its last keyring read, a poll's
        fake.settle();
    }
    if (c.email) fake.settings.setEmail(*c.email);
    if (c.notify) fake.settings.setNotify(*c.notify);
    if (c.badge) fake.settings.setShowBadge(*c.badge);
    if (c.locked) fake.settings.setBadgeLocked(*c.locked);
    fake.autostart.on = c.launchAtLogin;
    app->rebuildMenu();
    const auto& items = fake.menu.items;
    // Guards the indexing below. Indexes count from 0, so items[3] is row 4 in the table's
    // numbering.
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items[3], row("Уведомления на компьютере", Command::ToggleNotify, c.notifyChecked));
    EXPECT_EQ(items[4], row("Плашка на экране", Command::ToggleBadge, c.badgeChecked));
    EXPECT_EQ(items[5], row("Закрепить плашку", Command::ToggleLock, c.lockChecked, c.lockEnabled));
    EXPECT_EQ(items[9], row("Запускать при входе", Command::ToggleLaunchAtLogin, c.loginChecked));
    EXPECT_EQ(items[10], row(c.account, c.accountCommand));
}

constexpr bool kOff = false;
constexpr bool kOn = true;
// The account row's title in each signed-out case.
constexpr const char* kIn = "Войти…";

// clang-format off
// Given: the token, the e-mail, the three switches, launch at login. Expected: the checkmarks of
// rows 4, 5 and 6, whether row 6 is enabled, the checkmark of row 10, the account item.
INSTANTIATE_TEST_SUITE_P(
    Table, Rows,
    ::testing::Values(
        RowsCase{"SignedIn",                      "t0ken", "user@example.org", {},    {},    {},    kOff,      true,  true,  false, true,  false, "Выйти (user@example.org)", Command::SignOut},
        RowsCase{"SignedInWithoutEmail",          "t0ken", {},                 {},    {},    {},    kOff,      true,  true,  false, true,  false, "Выйти ()",                 Command::SignOut},
        RowsCase{"EmailWithAmpersandIsLiteral",   "t0ken", "a&b@example.org",  {},    {},    {},    kOff,      true,  true,  false, true,  false, "Выйти (a&b@example.org)",  Command::SignOut},
        RowsCase{"SignedOutWithStoredEmail",      {},      "user@example.org", {},    {},    {},    kOff,      true,  true,  false, true,  false, kIn,                        Command::SignIn},
        RowsCase{"SwitchesOff",                   {},      {},                 false, false, false, kOff,      false, false, false, false, false, kIn,                        Command::SignIn},
        RowsCase{"BadgeOffKeepsTheLockCheckmark", {},      {},                 {},    false, true,  kOff,      true,  false, true,  false, false, kIn,                        Command::SignIn},
        RowsCase{"Locked",                        {},      {},                 {},    true,  true,  kOff,      true,  true,  true,  true,  false, kIn,                        Command::SignIn},
        RowsCase{"LaunchAtLoginOn",               {},      {},                 {},    {},    {},    kOn,       true,  true,  false, true,  true,  kIn,                        Command::SignIn}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(StatusMenu, EveryOpeningRebuildsFromScratchAndLoadsTheHistoryOnce) {
    // Counts the tasks handed to the work queue since the test began, from the fake's call trace.
    // One opening gives 1 and the second gives 2, so each opening submits exactly one.
    const auto submits = [&] { return std::count(fake.trace.begin(), fake.trace.end(), "work.submit"); };
    app->rebuildMenu();
    const auto first = fake.menu.items;
    EXPECT_EQ(submits(), 1);
    fake.settings.setNotify(false);
    app->rebuildMenu();
    // The count stays at 13, so the second build replaced the rows instead of adding to them.
    EXPECT_EQ(fake.menu.items.size(), 13u);
    EXPECT_FALSE(fake.menu.items[3].checked);
    EXPECT_EQ(submits(), 2);
}

TEST_F(StatusMenu, StatusLineIsTheTooltip) {
    fake.settings.setToken("t0ken");
    // A poll that gets no answer changes the tooltip, so the comparison below is not made with the
    // initial connecting text.
    test::pollWith(fake, *app, test::silence());
    ASSERT_EQ(fake.item.tooltip, "Glucolamp: нет связи с сервером");
    app->rebuildMenu();
    EXPECT_EQ(fake.menu.items[0].title, fake.item.tooltip);
    EXPECT_FALSE(fake.menu.items[0].enabled);
}

// The chart's thresholds from the current reading; what does not read as a number leaves them.
struct BoundsCase {
    const char* name;
    // JSON whose thresholds are strings, so each has to be converted to a number before the chart
    // can use it.
    const char* answer;  // the service's answer to the last poll
    double low;
    double high;
    double dayMax;
};
void PrintTo(const BoundsCase& c, std::ostream* out) {
    *out << c.name;
}

class ChartThresholds : public StatusMenu, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ChartThresholds, FollowTheReadingOnlyWhereItConverts) {
    const auto& c = GetParam();
    fake.settings.setToken("t0ken");
    test::deliver(fake, *app, c.answer);
    // Markers that no answer in the table contains, set after the delivery: a bound still at its
    // marker was left alone by the rebuild, and one that changed was set by it.
    app->chart().setLow(1);
    app->chart().setHigh(2);
    app->chart().setDayMax(3);
    app->rebuildMenu();
    EXPECT_EQ(app->chart().low(), c.low);
    EXPECT_EQ(app->chart().high(), c.high);
    EXPECT_EQ(app->chart().dayMax(), c.dayMax);
}

// Low and high are taken as a pair, the day's maximum by itself. LowWithoutHigh keeps 1 and 2 but
// takes 12.1; LeadingSpace fails on low alone, yet high stays 2 although "9.5" converts. The whole
// string must be a number, so a leading space or a unit after it is refused. 1e400 is beyond the
// range of a double.
INSTANTIATE_TEST_SUITE_P(
    Table, ChartThresholds,
    ::testing::Values(BoundsCase{"NoReading", "{}", 1, 2, 3},
                      BoundsCase{"All", R"({"low":"4.2","high":"9.5","day_max":"13.1"})", 4.2, 9.5, 13.1},
                      BoundsCase{"LowWithoutHigh", R"({"low":"3.9","day_max":"12.1"})", 1, 2, 12.1},
                      BoundsCase{"LeadingSpace", R"({"low":" 3.9","high":"9.5"})", 1, 2, 3},
                      BoundsCase{"UnitAfterTheNumber", R"({"low":"3.9 ммоль","high":"9.5"})", 1, 2, 3},
                      BoundsCase{"EmptyDayMax", R"({"low":"4","high":"9","day_max":""})", 4, 9, 3},
                      // Infinite or NaN bounds would leave the chart without a scale.
                      BoundsCase{"InfiniteDayMax", R"({"day_max":"1e400"})", 1, 2, 3},
                      BoundsCase{"NanLow", R"({"low":"nan","high":"9"})", 1, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusMenu, AClickOnTheBadgeRebuildsTheMenuAndPopsItUpBesideTheBadge) {
    fake.settings.setToken("t0ken");
    app->start();
    // Empties the menu after the start, so the 13 rows found later can only come from the click.
    fake.menu.items.clear();
    const Rect badge = fake.badgeWindow.frame();
    // Press and release with no movement between them make a click.
    app->badge().mouseDown();
    app->badge().mouseUp();
    EXPECT_EQ(fake.menu.items.size(), 13u);
    ASSERT_EQ(fake.menu.popUps.size(), 1u);
    // The menu is given the badge's whole frame, not the pointer's position, as the place to open
    // beside.
    EXPECT_EQ(fake.menu.popUps[0], badge);
}

}  // namespace
}  // namespace glucolamp
