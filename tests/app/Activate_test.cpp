#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "support/Deliver.h"

// The user starts the application again while it runs.
namespace glucolamp {
namespace {

class Activate : public ::testing::Test {
protected:
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(fake.trace.begin(), fake.trace.end(), entry));
    }
    fake::FakePlatform fake;
};

// Signed in (or the keyring not heard from yet): the menu, freshly built, where the user sees it.
TEST_F(Activate, SignedInTheMenuOpensUnderTheBadgeOrAtTheItem) {
    struct Case {
        const char* name;
        bool token;
        bool keyringAnswered;
        bool showBadge;
        bool trayShown;
        bool underBadge;  // otherwise at the status item
    };
    const Case cases[] = {
        {"badge on screen", true, true, true, true, true},
        {"badge switched off", true, true, false, true, false},
        {"no tray: the badge stays", true, true, false, false, true},
        {"keyring not answered yet", true, false, true, true, true},
        {"keyring not answered yet, badge off", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::FakePlatform f;
        if (c.token) f.settings.setToken("t0ken");
        f.settings.setShowBadge(c.showBadge);
        f.item.trayShown = c.trayShown;
        auto app = App::create(f.platform);
        app->start();
        if (c.keyringAnswered) f.settle();
        f.menu.items.clear();
        f.menu.popUps.clear();
        f.trace.clear();

        app->activate();

        EXPECT_EQ(std::count(f.trace.begin(), f.trace.end(), "dialog.open"), 0);
        if (c.underBadge) {
            ASSERT_EQ(f.menu.popUps.size(), 1u);
            const Rect frame = f.badgeWindow.frame();
            EXPECT_EQ(f.menu.popUps[0], frame);  // beside the badge, as a click on it does
            EXPECT_FALSE(f.menu.items.empty()) << "rebuilt before it opens";
            EXPECT_EQ(f.item.menuOpenings, 0);
        } else {
            EXPECT_TRUE(f.menu.popUps.empty());
            EXPECT_EQ(f.item.menuOpenings, 1);  // the item rebuilds it, as on a click
        }
        f.settle();  // the work still queued holds the App
    }
}

TEST_F(Activate, SignedOutTheSignInDialogOpensAgainAndThePollFollows) {
    auto app = App::create(fake.platform);
    app->start();
    fake.settle();  // the keyring says no token: the dialog, cancelled
    ASSERT_EQ(count("dialog.open"), 1);
    fake.trace.clear();

    fake.dialog.queueSignIn("demo@glucolamp.org", "glucolamp");
    fake.processes.setScript(test::answering(200, R"({"token":"fresh"})"));
    app->activate();
    fake.settle();

    EXPECT_EQ(count("dialog.bringToFront"), 1);
    EXPECT_EQ(count("dialog.open"), 1);
    EXPECT_TRUE(fake.menu.popUps.empty());
    EXPECT_EQ(fake.item.menuOpenings, 0);
    EXPECT_EQ(fake.settings.token(), "fresh");
}

// A second start while the dialog is open raises that dialog; it never stacks a second one.
TEST_F(Activate, WhileTheDialogIsOpenItIsRaisedNotOpenedTwice) {
    auto app = App::create(fake.platform);
    app->start();
    int activationsWhileOpen = -1;
    bool asked = false;
    fake.dialog.whileOpen = [&] {
        if (asked) return;
        asked = true;
        const int before = fake.dialog.activations;
        app->activate();
        app->activate();
        activationsWhileOpen = fake.dialog.activations - before;
    };
    fake.settle();
    EXPECT_EQ(count("dialog.open"), 1);
    EXPECT_EQ(activationsWhileOpen, 2);
    EXPECT_TRUE(fake.menu.popUps.empty());
    EXPECT_EQ(fake.item.menuOpenings, 0);
}

// Asked before the start-up has run (the call came as the first start was getting ready): it
// is answered once the start-up is done, not with a half-made menu.
TEST_F(Activate, BeforeTheStartItWaitsForIt) {
    fake.settings.setToken("t0ken");
    auto app = App::create(fake.platform);
    app->activate();
    EXPECT_TRUE(fake.menu.popUps.empty());
    EXPECT_EQ(count("badge.show"), 0);

    app->start();
    EXPECT_EQ(fake.menu.popUps.size(), 1u);
    fake.settle();  // the work still queued holds the App
}

}  // namespace
}  // namespace glucolamp
