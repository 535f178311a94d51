#include <gtest/gtest.h>

#include <algorithm>

#include "app/App.h"
#include "platform/fake/FakePlatform.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

// Without a tray (stock GNOME, a bare window manager) the badge is the application's only
// surface: it stays on screen whatever the setting says, until a tray shows the item.
class NoTray : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::setPanel(false);
        fake.item.trayShown = false;
        app->applicationDidFinishLaunching();
    }
    MenuItem panelRow() {
        app->menuNeedsUpdate();
        const auto row = std::find_if(fake.menu.items.begin(), fake.menu.items.end(),
                                      [](const MenuItem& i) { return i.command == Command::TogglePanel; });
        return row == fake.menu.items.end() ? MenuItem{} : *row;
    }
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_F(NoTray, TheBadgeStaysAndItsSwitchShowsOnAndDisabled) {
    EXPECT_TRUE(fake.panelWindow.visible);
    const MenuItem row = panelRow();
    EXPECT_EQ(row.title, "Плашка на экране");
    EXPECT_TRUE(row.checked);
    EXPECT_FALSE(row.enabled);
    app->perform(Command::TogglePanel);  // a stale menu's click changes nothing
    EXPECT_TRUE(fake.panelWindow.visible);
    EXPECT_FALSE(Settings::panel()) << "the user's setting is kept for when a tray comes";
}

TEST_F(NoTray, ATrayThatComesLaterAppliesTheSettingAndOneThatGoesBringsTheBadgeBack) {
    fake.item.trayShown = true;
    app->render();  // what the front end does when a tray host appears
    EXPECT_FALSE(fake.panelWindow.visible);
    EXPECT_FALSE(panelRow().checked);
    EXPECT_TRUE(panelRow().enabled);

    fake.item.trayShown = false;
    app->render();
    EXPECT_TRUE(fake.panelWindow.visible);

    // With the setting on, a tray coming changes nothing on screen.
    Settings::setPanel(true);
    fake.item.trayShown = true;
    app->render();
    EXPECT_TRUE(fake.panelWindow.visible);
}

}  // namespace
}  // namespace glucolamp
