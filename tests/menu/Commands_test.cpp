/*
 * Drives the menu's commands through App::perform and checks what they leave in the fake platform:
 * stored settings, the badge window, pending work, the browser, autostart and notifications. Each
 * test gets a fresh App built on fakes, so switches begin at the defaults of settings never
 * written. The two tables reuse that fixture, setting up the fakes before the command runs, since
 * the command acts on what it finds at that moment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "net/WebAddress.h"

namespace glucolamp {
namespace {

class Commands : public ::testing::Test {
protected:
    // Stands before `app`, which is created from its platform; members are destroyed in reverse,
    // so the fixture lets go of the App first.
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

// The switches, from settings never set: each applies at once; twice brings back the start.
TEST_F(Commands, NotificationsSwitchStoresItsNegation) {
    app->perform(Command::ToggleNotify);
    EXPECT_FALSE(fake.settings.notify());
    app->perform(Command::ToggleNotify);
    EXPECT_TRUE(fake.settings.notify());
}

TEST_F(Commands, BadgeSwitchHidesAndShowsTheBadgeWhereItWas) {
    app->badge().show();
    // Taken before hiding, so the last check catches a badge that returns at another place.
    const Rect place = fake.badgeWindow.frame();
    app->perform(Command::ToggleBadge);
    EXPECT_FALSE(fake.settings.showBadge());
    EXPECT_FALSE(fake.badgeWindow.visible);
    app->perform(Command::ToggleBadge);
    EXPECT_TRUE(fake.settings.showBadge());
    EXPECT_TRUE(fake.badgeWindow.visible);
    EXPECT_EQ(fake.badgeWindow.frame(), place);
}

TEST_F(Commands, LockAppliesToAHiddenBadgeThatStaysFixedWhenShown) {
    EXPECT_TRUE(fake.badgeWindow.movable);
    app->perform(Command::ToggleLock);
    EXPECT_TRUE(fake.settings.badgeLocked());
    EXPECT_FALSE(fake.badgeWindow.movable);
    // Locking must not bring up a badge that has not been shown yet.
    EXPECT_FALSE(fake.badgeWindow.visible);
    app->perform(Command::ToggleBadge);  // off (shown at first by the setting's default)
    app->perform(Command::ToggleBadge);  // on again
    EXPECT_TRUE(fake.badgeWindow.visible);
    EXPECT_FALSE(fake.badgeWindow.movable);
    app->perform(Command::ToggleLock);
    EXPECT_FALSE(fake.settings.badgeLocked());
    EXPECT_TRUE(fake.badgeWindow.movable);
}

TEST_F(Commands, RefreshPollsAtOnce) {
    fake.settings.setToken("t0ken");
    app->perform(Command::Refresh);
    EXPECT_TRUE(app->state().polling);
    // The fake queue holds the task until told to run it, so the poll is still under way here,
    // with exactly one task waiting.
    EXPECT_EQ(fake.work.pendingCount(), 1u);
}

TEST_F(Commands, QuitTerminates) {
    app->perform(Command::Quit);
    EXPECT_TRUE(fake.application.terminated);
}

// The account page opens the stored address exactly as stored, and only a web address.
struct AccountPageCase {
    const char* name;
    // Unset means nothing is written and the default address applies; an empty string is a stored
    // value, and opens nothing.
    std::optional<std::string> stored;
    // Unset means the browser must not be called at all.
    std::optional<std::string> opened;
};
// Found by GoogleTest through the argument's namespace, so a failure prints the case's name
// instead of the struct's bytes.
void PrintTo(const AccountPageCase& c, std::ostream* out) {
    *out << c.name;
}

class AccountPage : public Commands, public ::testing::WithParamInterface<AccountPageCase> {};

TEST_P(AccountPage, OpensOnlyAWebAddressUnchanged) {
    const auto& c = GetParam();
    if (c.stored) fake.settings.setUrl(*c.stored);
    app->perform(Command::OpenAccountPage);
    if (c.opened)
        EXPECT_EQ(fake.browser.opened, std::vector<std::string>{*c.opened});
    else
        EXPECT_TRUE(fake.browser.opened.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AccountPage,
    ::testing::Values(AccountPageCase{"Default", {}, "https://cabinet.glucolamp.org"},
                      AccountPageCase{"WithAFolder", "https://example.org/glucose/", "https://example.org/glucose/"},
                      AccountPageCase{"Loopback", "http://127.0.0.1:8443", "http://127.0.0.1:8443"},
                      AccountPageCase{"File", "file:///etc/passwd", {}}, AccountPageCase{"Option", "--help", {}},
                      AccountPageCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Launch at login: on switches it off, off switches it on; a failure is always told.
struct LoginCase {
    const char* name;
    bool before;
    std::optional<std::string> error;
    int enables;
    int disables;
    // After a failure this equals `before`: DisableFails starts on, makes one disable call that
    // fails, and the row stays checked.
    bool checkedAfter;
};
void PrintTo(const LoginCase& c, std::ostream* out) {
    *out << c.name;
}

class LaunchAtLoginToggle : public Commands, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LaunchAtLoginToggle, SwitchesAndTellsAFailureEvenWithNotificationsOff) {
    const auto& c = GetParam();
    // With notifications off, a posted message can only be one that ignores the setting.
    fake.settings.setNotify(false);
    fake.autostart.on = c.before;
    fake.autostart.error = c.error;
    app->perform(Command::ToggleLaunchAtLogin);
    EXPECT_EQ(fake.autostart.enables, c.enables);
    EXPECT_EQ(fake.autostart.disables, c.disables);
    // The checkmark is worked out when the menu is built, so it has to be rebuilt after the
    // command; index 9 is the launch at login row.
    app->rebuildMenu();
    EXPECT_EQ(fake.menu.items.at(9).checked, c.checkedAfter);
    if (c.error) {
        // Stops the test here when nothing was posted, before element 0 is read.
        ASSERT_EQ(fake.notifier.posted.size(), 1u);
        EXPECT_EQ(fake.notifier.posted[0].title, "Glucolamp");
        EXPECT_EQ(fake.notifier.posted[0].body, "Не удалось изменить автозапуск: " + *c.error);
    } else {
        EXPECT_TRUE(fake.notifier.posted.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LaunchAtLoginToggle,
    ::testing::Values(LoginCase{"Off", false, {}, 1, 0, true}, LoginCase{"On", true, {}, 0, 1, false},
                      LoginCase{"EnableFails", false, "Нет доступа к ~/.config/autostart", 1, 0, false},
                      LoginCase{"DisableFails", true, "Файл занят", 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp
