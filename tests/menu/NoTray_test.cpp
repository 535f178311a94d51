#include <gtest/gtest.h>

#include <algorithm>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

// Without a tray (stock GNOME, a bare window manager) the badge is the application's only
// surface: it stays on screen whatever the setting says, until a tray shows the item.
class NoTray : public ::testing::Test {
protected:
    void SetUp() override {
        fake.settings.setShowBadge(false);
        fake.item.trayShown = false;
        app->start();
    }
    MenuItem badgeRow() {
        app->rebuildMenu();
        const auto row = std::find_if(fake.menu.items.begin(), fake.menu.items.end(),
                                      [](const MenuItem& i) { return i.command == Command::ToggleBadge; });
        return row == fake.menu.items.end() ? MenuItem{} : *row;
    }
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_F(NoTray, TheBadgeStaysAndItsSwitchShowsOnAndDisabled) {
    EXPECT_TRUE(fake.badgeWindow.visible);
    const MenuItem row = badgeRow();
    EXPECT_EQ(row.title, "Плашка на экране");
    EXPECT_TRUE(row.checked);
    EXPECT_FALSE(row.enabled);
    app->perform(Command::ToggleBadge);  // a stale menu's click changes nothing
    EXPECT_TRUE(fake.badgeWindow.visible);
    EXPECT_FALSE(fake.settings.showBadge()) << "the user's setting is kept for when a tray comes";
}

TEST_F(NoTray, ATrayThatComesLaterAppliesTheSettingAndOneThatGoesBringsTheBadgeBack) {
    fake.item.trayShown = true;
    app->trayChanged();  // what the front end does when a tray host appears
    EXPECT_FALSE(fake.badgeWindow.visible);
    EXPECT_FALSE(badgeRow().checked);
    EXPECT_TRUE(badgeRow().enabled);

    fake.item.trayShown = false;
    app->trayChanged();
    EXPECT_TRUE(fake.badgeWindow.visible);

    // With the setting on, a tray coming changes nothing on screen.
    fake.settings.setShowBadge(true);
    fake.item.trayShown = true;
    app->trayChanged();
    EXPECT_TRUE(fake.badgeWindow.visible);
}

}  // namespace
}  // namespace glucolamp
