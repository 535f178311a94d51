#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/App.h"
#include "platform/fake/FakePlatform.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

class Commands : public ::testing::Test {
protected:
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

// The switches, from settings never set: each applies at once; twice brings back the start.
TEST_F(Commands, NotificationsSwitchStoresItsNegation) {
    app->perform(Command::ToggleNotify);
    EXPECT_FALSE(Settings::notify());
    app->perform(Command::ToggleNotify);
    EXPECT_TRUE(Settings::notify());
}

TEST_F(Commands, PanelSwitchHidesAndShowsTheBadgeWhereItWas) {
    app->panel.orderFront();
    const Rect place = fake.panelWindow.frame();
    app->perform(Command::TogglePanel);
    EXPECT_FALSE(Settings::panel());
    EXPECT_FALSE(fake.panelWindow.visible);
    app->perform(Command::TogglePanel);
    EXPECT_TRUE(Settings::panel());
    EXPECT_TRUE(fake.panelWindow.visible);
    EXPECT_EQ(fake.panelWindow.frame(), place);
}

TEST_F(Commands, LockAppliesToAHiddenBadgeThatStaysFixedWhenShown) {
    EXPECT_TRUE(fake.panelWindow.movable);
    app->perform(Command::ToggleLock);
    EXPECT_TRUE(Settings::panelLocked());
    EXPECT_FALSE(fake.panelWindow.movable);
    EXPECT_FALSE(fake.panelWindow.visible);
    app->perform(Command::TogglePanel);  // off (shown at first by the setting's default)
    app->perform(Command::TogglePanel);  // on again
    EXPECT_TRUE(fake.panelWindow.visible);
    EXPECT_FALSE(fake.panelWindow.movable);
    app->perform(Command::ToggleLock);
    EXPECT_FALSE(Settings::panelLocked());
    EXPECT_TRUE(fake.panelWindow.movable);
}

TEST_F(Commands, RefreshPollsAtOnce) {
    Settings::setToken("t0ken");
    app->perform(Command::Refresh);
    EXPECT_TRUE(app->fetching);
    EXPECT_EQ(fake.work.pendingCount(), 1u);
}

TEST_F(Commands, QuitTerminates) {
    app->perform(Command::Quit);
    EXPECT_TRUE(fake.application.terminated);
}

// The cabinet opens the stored address exactly as stored, and only a web address.
struct CabinetCase {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> opened;
};
void PrintTo(const CabinetCase& c, std::ostream* out) {
    *out << c.name;
}

class Cabinet : public Commands, public ::testing::WithParamInterface<CabinetCase> {};

TEST_P(Cabinet, OpensOnlyAWebAddressUnchanged) {
    const auto& c = GetParam();
    if (c.stored) Settings::setUrl(*c.stored);
    app->perform(Command::OpenCabinet);
    if (c.opened)
        EXPECT_EQ(fake.browser.opened, std::vector<std::string>{*c.opened});
    else
        EXPECT_TRUE(fake.browser.opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Cabinet,
                         ::testing::Values(CabinetCase{"Default", {}, "https://cabinet.glucolamp.org"},
                                           CabinetCase{"WithAFolder", "https://example.org/glucose/",
                                                       "https://example.org/glucose/"},
                                           CabinetCase{"Loopback", "http://127.0.0.1:8443", "http://127.0.0.1:8443"},
                                           CabinetCase{"File", "file:///etc/passwd", {}},
                                           CabinetCase{"Option", "--help", {}}, CabinetCase{"Empty", "", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Launch at login: enabled unregisters, any other status registers; a failure is always told.
struct LoginCase {
    const char* name;
    LoginItemStatus before;
    std::optional<std::string> error;
    int registers;
    int unregisters;
    bool checkedAfter;
};
void PrintTo(const LoginCase& c, std::ostream* out) {
    *out << c.name;
}

class LaunchAtLoginToggle : public Commands, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LaunchAtLoginToggle, RegistersOrUnregistersAndTellsAFailureEvenWithNotificationsOff) {
    const auto& c = GetParam();
    Settings::setNotify(false);
    fake.loginItems.current = c.before;
    fake.loginItems.error = c.error;
    app->perform(Command::ToggleLogin);
    EXPECT_EQ(fake.loginItems.registers, c.registers);
    EXPECT_EQ(fake.loginItems.unregisters, c.unregisters);
    app->menuNeedsUpdate();
    EXPECT_EQ(fake.menu.items.at(9).checked, c.checkedAfter);
    if (c.error) {
        ASSERT_EQ(fake.notifier.posted.size(), 1u);
        EXPECT_EQ(fake.notifier.posted[0].title, "Glucolamp");
        EXPECT_EQ(fake.notifier.posted[0].body, "Не удалось изменить автозапуск: " + *c.error);
    } else {
        EXPECT_TRUE(fake.notifier.posted.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LaunchAtLoginToggle,
    ::testing::Values(LoginCase{"NotRegistered", LoginItemStatus::NotRegistered, {}, 1, 0, true},
                      LoginCase{"Enabled", LoginItemStatus::Enabled, {}, 0, 1, false},
                      LoginCase{"RequiresApprovalRegistersAgain", LoginItemStatus::RequiresApproval, {}, 1, 0, true},
                      LoginCase{"NotFound", LoginItemStatus::NotFound, {}, 1, 0, true},
                      LoginCase{"RegisterFails", LoginItemStatus::NotRegistered, "Нет доступа к ~/.config/autostart", 1,
                                0, false},
                      LoginCase{"UnregisterFails", LoginItemStatus::Enabled, "Файл занят", 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp
