/*
 * Pins down where the badge stands as screens and panels change, first through the pure function
 * badgePlace and then through a Badge on a fake window. A badge the user has not moved keeps to
 * the first place, measured from the main screen's free area; one the user has dragged stays put
 * until something covers it. The Badge tests change the fake's screen list and then call
 * workAreaChanged, because the list alone moves nothing. Press, drag and release must come in that
 * order, since the release decides whether the user placed the badge.
 */
#include "badge/BadgePlacement.h"

#include <gtest/gtest.h>

#include <vector>

#include "badge/Badge.h"
#include "fake/FakePlatform.h"

namespace glucolamp {

// Argument-dependent lookup ignores the unnamed namespace, so this must stand beside Rect for the
// test framework to find it and print frames as numbers.
static void PrintTo(const Rect& r, std::ostream* out) {
    *out << '(' << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ')';
}

namespace {

// A 1280x800 screen and one to its right, 1920x1080, each with what panels leave free.
ScreenArea screen(Rect free, Rect whole = Rect{0, 0, 1280, 800}) {
    // The order turns round here: ScreenArea takes the whole screen first, while the helper takes
    // the free part first so that the whole can have a default.
    return ScreenArea{whole, free};
}
const Rect kWhole{0, 0, 1280, 800};
const Rect kRight{1280, 0, 1920, 1080};

// One call of badgePlace: the frame before, who put it there, the screens with the main one first,
// and the frame that must come back. An empty screen list returns the frame unchanged.
struct PlaceCase {
    const char* name;
    Rect frame;
    bool placedByUser;
    std::vector<ScreenArea> screens;
    Rect expected;
};
// One row a case.
// clang-format off
const PlaceCase kPlaceCases[] = {
    // Not moved by the user: 60 in from the free area's right edge, 8 below its top.
    PlaceCase{"FirstPlaceOnAFreeScreen", {0, 0, 80, 26}, false, {screen(kWhole)}, {1140, 8, 80, 26}},
    PlaceCase{"ATopPanelAppearsLater", {1140, 8, 80, 26}, false, {screen({0, 28, 1280, 772})}, {1140, 36, 80, 26}},
    PlaceCase{"ARightDockAppearsLater", {1140, 8, 80, 26}, false, {screen({0, 0, 1216, 800})}, {1076, 8, 80, 26}},
    PlaceCase{"ThePanelGoesAgain", {1140, 36, 80, 26}, false, {screen(kWhole)}, {1140, 8, 80, 26}},
    PlaceCase{"KeepsItsWidth", {1000, 8, 54, 26}, false, {screen(kWhole)}, {1166, 8, 54, 26}},
    PlaceCase{"OnTheMainScreenWhereverItStood", {2000, 500, 80, 26}, false, {screen(kWhole), screen(kRight, kRight)}, {1140, 8, 80, 26}},
    PlaceCase{"TheMainScreenNeedNotBeAtTheOrigin", {1140, 8, 80, 26}, false, {screen({1280, 30, 1920, 1050}, kRight), screen(kWhole)}, {3060, 38, 80, 26}},
    // Placed by the user: stays while wholly free, moves the least way otherwise.
    PlaceCase{"UserPlacedStays", {300, 400, 70, 26}, true, {screen({0, 28, 1280, 772})}, {300, 400, 70, 26}},
    PlaceCase{"UserPlacedTouchingThePanelStays", {300, 28, 70, 26}, true, {screen({0, 28, 1280, 772})}, {300, 28, 70, 26}},
    PlaceCase{"UserPlacedUnderAGrowingTopPanel", {300, 20, 70, 26}, true, {screen({0, 40, 1280, 760})}, {300, 40, 70, 26}},
    PlaceCase{"UserPlacedPartlyUnderABottomPanel", {300, 770, 70, 26}, true, {screen({0, 0, 1280, 776})}, {300, 750, 70, 26}},
    PlaceCase{"UserPlacedUnderALeftDock", {10, 300, 70, 26}, true, {screen({48, 0, 1232, 800})}, {48, 300, 70, 26}},
    PlaceCase{"UserPlacedInTheCornerOfTwoPanels", {1250, 0, 70, 26}, true, {screen({0, 30, 1240, 770})}, {1170, 30, 70, 26}},
    PlaceCase{"UserPlacedPartlyOffTheScreen", {-30, 300, 70, 26}, true, {screen(kWhole)}, {0, 300, 70, 26}},
    PlaceCase{"UserPlacedOnASecondScreenStays", {2000, 500, 70, 26}, true, {screen(kWhole), screen(kRight, kRight)}, {2000, 500, 70, 26}},
    PlaceCase{"TheSecondScreenIsRemoved", {2000, 500, 70, 26}, true, {screen(kWhole)}, {1210, 500, 70, 26}},
    PlaceCase{"AcrossTwoScreensGoesToTheOneItOverlapsMost", {1260, 100, 70, 26}, true, {screen(kWhole), screen({1280, 0, 1920, 1040}, kRight)}, {1280, 100, 70, 26}},
    PlaceCase{"UnderThePanelOfTheSecondScreen", {1500, 1050, 70, 26}, true, {screen(kWhole), screen({1280, 0, 1920, 1040}, kRight)}, {1500, 1014, 70, 26}},
    PlaceCase{"FarBelowEveryScreenGoesToTheNearest", {2500, 3000, 70, 26}, true, {screen(kWhole), screen(kRight, kRight)}, {2500, 1054, 70, 26}},
    PlaceCase{"LargerThanTheFreeAreaKeepsToItsTopLeft", {5, 5, 300, 60}, true, {screen({0, 20, 200, 40}, {0, 0, 200, 60})}, {0, 20, 300, 60}},
    // Nothing to go by.
    PlaceCase{"NoScreens", {10, 10, 80, 26}, false, {}, {10, 10, 80, 26}},
    PlaceCase{"NoScreensUserPlaced", {-900, 10, 80, 26}, true, {}, {-900, 10, 80, 26}},
};
// clang-format on

TEST(Place, FollowsTheFirstPlaceUntilMovedThenStaysClearOfPanelsAndOnScreen) {
    for (const auto& c : kPlaceCases) {
        // In the first row x is 1280 - 60 - 80 = 1140 and y is 0 + 8. In the row across two
        // screens, the badge from 1260 to 1330 has 20 points on the first and 50 on the second, so
        // it goes to x 1280 on the second.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(badgePlace(c.frame, c.placedByUser, c.screens), c.expected);
    }
}

// The badge over a window whose screens change, as the desktop reports them.
class FollowsTheWorkArea : public ::testing::Test {
protected:
    // Replaces the whole list with one 1280x800 screen. The badge learns of it only when it is
    // constructed or told through workAreaChanged.
    void setFree(const Rect& free) { fake.badgeWindow.screenList = {screen(free)}; }

    fake::FakePlatform fake;
};

TEST_F(FollowsTheWorkArea, APanelThatAppearsLaterPushesTheBadgeAlongUntilTheUserMovesIt) {
    fake.badgeWindow.screenList = {screen(kWhole)};
    Badge badge(fake.badgeWindow, fake.settings);
    EXPECT_EQ(fake.badgeWindow.frame(), (Rect{1140, 8, 80, 26}));
    setFree({0, 32, 1280, 768});  // the panel starts after the application (login autostart)
    badge.workAreaChanged();
    EXPECT_EQ(fake.badgeWindow.frame(), (Rect{1140, 40, 80, 26}));
    EXPECT_FALSE(fake.badgeWindow.placedByUser);

    // The user drags it under where the panel is, then the panel grows over it.
    badge.mouseDown();
    // Moves the window from (1140, 40) to (540, 60), as the window system would during a drag; the
    // badge takes note at the release.
    fake.badgeWindow.drag(-600, 20);
    badge.mouseUp();
    EXPECT_TRUE(badge.placedByUser());
    EXPECT_TRUE(fake.badgeWindow.savedByUser.at("SugarPanel"));
    // The panel now ends at 50 and the badge starts at 60, so there is still a gap of 10.
    setFree({0, 50, 1280, 750});
    badge.workAreaChanged();
    EXPECT_EQ(fake.badgeWindow.frame(), (Rect{540, 60, 80, 26})) << "not covered: stays";
    setFree({0, 70, 1280, 730});
    badge.workAreaChanged();
    EXPECT_EQ(fake.badgeWindow.frame(), (Rect{540, 70, 80, 26})) << "covered: just below the panel";
    // Only a badge nobody has moved goes back up when a panel leaves; for this one the correction
    // to 70 has become its place.
    setFree(kWhole);
    badge.workAreaChanged();
    EXPECT_EQ(fake.badgeWindow.frame(), (Rect{540, 70, 80, 26})) << "the panel goes: stays where it was put";
    // The corrected frame is stored too, not just the one the user dropped it at.
    EXPECT_EQ(fake.badgeWindow.saved.at("SugarPanel"), (Rect{540, 70, 80, 26}));
}

TEST_F(FollowsTheWorkArea, TheNextRunKnowsWhetherTheUserPlacedIt) {
    {
        // The inner scope ends this badge as quitting would, while the fake window and settings
        // live on and carry what was stored into the next one.
        Badge first(fake.badgeWindow, fake.settings);  // first place on the whole screen
    }
    setFree({0, 0, 1280, 760});  // next login the panel is at the bottom, on a smaller screen
    {
        Badge next(fake.badgeWindow, fake.settings);
        EXPECT_EQ(fake.badgeWindow.frame(), (Rect{1140, 8, 80, 26})) << "still follows the first place";
        next.mouseDown();
        // From (1140, 8) to (1040, 608): the bottom edge at 634 is still above the panel at 760,
        // so the drop is not corrected.
        fake.badgeWindow.drag(-100, 600);
        next.mouseUp();
    }
    // The free area now ends at 620, so the badge from 608 to 634 is partly covered and rises to
    // 620 - 26 = 594.
    setFree({0, 0, 1280, 620});
    Badge last(fake.badgeWindow, fake.settings);
    EXPECT_TRUE(last.placedByUser());
    EXPECT_EQ(fake.badgeWindow.frame(), (Rect{1040, 594, 80, 26})) << "kept, only moved off the panel";
}

TEST_F(FollowsTheWorkArea, NoChangeMovesTheBadgeUnderTheUsersHand) {
    fake.badgeWindow.screenList = {screen(kWhole)};
    Badge badge(fake.badgeWindow, fake.settings);
    badge.mouseDown();
    fake.badgeWindow.drag(-300, 200);
    // Applied at once, this change would pull the badge to the first place at (1140, 48), as no
    // release has yet marked it as the user's.
    setFree({0, 40, 1280, 760});
    badge.workAreaChanged();  // mid-drag: left alone
    EXPECT_EQ(fake.badgeWindow.frame(), (Rect{840, 208, 80, 26}));
    badge.mouseUp();
    EXPECT_EQ(fake.badgeWindow.frame(), (Rect{840, 208, 80, 26})) << "dropped where it is free: stays";

    // A press that turns out a click: the first place is applied after it.
    fake::FakePlatform other;
    other.badgeWindow.screenList = {screen(kWhole)};
    Badge unmoved(other.badgeWindow, other.settings);
    int clicks = 0;
    unmoved.onClick = [&] { ++clicks; };
    unmoved.mouseDown();
    // The panel appears while the button is held and the pointer has not moved.
    other.badgeWindow.screenList = {screen({0, 40, 1280, 760})};
    unmoved.workAreaChanged();
    EXPECT_EQ(other.badgeWindow.frame(), (Rect{1140, 8, 80, 26}));
    // The release must compare positions before it applies the postponed placement; the other way
    // round, the move from y 8 to 40 + 8 = 48 would look like a drag and the click would be lost.
    unmoved.mouseUp();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other.badgeWindow.frame(), (Rect{1140, 48, 80, 26}));
    // A move made by the badge itself does not count as the user's placement, so it goes on
    // following the panels.
    EXPECT_FALSE(unmoved.placedByUser());
}

}  // namespace
}  // namespace glucolamp
