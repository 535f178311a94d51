/*
 * Exercises the badge on a fake window: where it first appears, how its width follows the label,
 * which colours it takes, and how a press and release is told apart from a drag. The constructor
 * reads the saved frame, the screen and the lock, so the tests set these up before making a Badge.
 * Label width is forced on the fake, which makes the expected frames independent of fonts. Clicks
 * are judged by the window's frame at press and at release, so resizing, placing and clicking all
 * meet in that one frame.
 */
#include "badge/Badge.h"

#include <gtest/gtest.h>

#include <optional>

#include "fake/FakePlatform.h"

namespace glucolamp {

// Found by the test framework's printer, so that a failure shows the frames.
static void PrintTo(const Rect& r, std::ostream* out) {
    *out << '(' << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ')';
}

namespace {

// Where the badge stands when it is made.
struct PlacementCase {
    const char* name;
    // Frame left by an earlier run; empty means there has been none.
    std::optional<Rect> saved;
    // Free area of the only screen; empty means no screen is known, and then there is nothing to
    // place the badge against.
    std::optional<Rect> screen;
    Rect expected;
};
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, RestoresTheSavedFrameOrPlacesTheBadgeUnderTheTopRightCorner) {
    const auto& c = GetParam();
    fake::FakePlatform fake;
    // Must be stored before the badge is made, because it is restored during construction.
    if (c.saved) fake.badgeWindow.saved[Badge::kSavedFrameName] = *c.saved;
    fake.badgeWindow.setScreen(c.screen);
    Badge badge(fake.badgeWindow, fake.settings);
    EXPECT_EQ(fake.badgeWindow.frame(), c.expected);
    // The label holds this placeholder until the first setReading, and the window stays hidden
    // until show.
    EXPECT_EQ(fake.badgeWindow.label, "…");
    // Spelled out instead of taken from the constant: frames already stored under this name would
    // not be found if the constant changed, and this line would then fail.
    EXPECT_EQ(fake.badgeWindow.savedAs, "SugarPanel");
    EXPECT_FALSE(fake.badgeWindow.visible);
}

// The first place is 60 in from the right and 8 down, measured from the free area's own origin.
// Below a top bar that gives 1024 - 60 - 80 = 884 and 24 + 8 = 32; on the screen to the left, 0 -
// 60 - 80 = -140, so negative positions are valid. With neither a frame nor a screen the window
// keeps its size at the origin.
INSTANTIATE_TEST_SUITE_P(
    Table, Placement,
    ::testing::Values(PlacementCase{"FirstRun", {}, Rect{0, 0, 1440, 900}, Rect{1300, 8, 80, 26}},
                      PlacementCase{"FirstRunBelowATopBar", {}, Rect{0, 24, 1024, 576}, Rect{884, 32, 80, 26}},
                      PlacementCase{
                          "FirstRunOnAScreenToTheLeft", {}, Rect{-1920, 0, 1920, 1080}, Rect{-140, 8, 80, 26}},
                      PlacementCase{"Saved", Rect{40, 600, 62, 26}, Rect{0, 0, 1440, 900}, Rect{40, 600, 62, 26}},
                      PlacementCase{"SavedWithoutScreen", Rect{40, 600, 62, 26}, {}, Rect{40, 600, 62, 26}},
                      PlacementCase{"NothingAtAll", {}, {}, Rect{0, 0, 80, 26}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadgeLock, TheBadgeIsMovableUnlessTheLockIsStored) {
    for (const bool locked : {false, true}) {
        fake::FakePlatform fake;
        // Nothing is stored in the other round, which makes it a check of the default: an absent
        // setting means movable.
        if (locked) fake.settings.setBadgeLocked(true);
        Badge badge(fake.badgeWindow, fake.settings);
        EXPECT_EQ(fake.badgeWindow.movable, !locked);
    }
}

// The width follows the label: at least 54, label + 20, growing and shrinking to the left.
struct WidthCase {
    // The frame before, the label width the fake reports, and the frame after one setReading.
    const char* name;
    Rect before;
    double labelWidth;
    Rect after;
};
void PrintTo(const WidthCase& c, std::ostream* out) {
    *out << c.name;
}

class Width : public ::testing::TestWithParam<WidthCase> {};

TEST_P(Width, KeepsTheRightAndBottomEdges) {
    const auto& c = GetParam();
    fake::FakePlatform fake;
    Badge badge(fake.badgeWindow, fake.settings);
    // Overrides the first placement made by the constructor, so each row starts from its own
    // frame.
    fake.badgeWindow.setFrame(c.before);
    fake.badgeWindow.fixedLabelWidth = c.labelWidth;
    // Setting a reading is what triggers the resize; the text does not affect the width here,
    // since the label's width is fixed.
    badge.setReading("5,4 →", DisplayState::Low);
    EXPECT_EQ(fake.badgeWindow.frame(), c.after);
}

// A label of 20 needs 40, below the minimum, so the width is 54 and x is 1380 - 54 = 1326.
// Differences of up to one point are ignored: 71 against 70 stays, 55.5 against 54 changes. When
// the width does change, the height returns to 26 and the bottom edge holds, so 8 + 40 = 48 puts
// the top at 48 - 26 = 22.
INSTANTIATE_TEST_SUITE_P(
    Table, Width,
    ::testing::Values(WidthCase{"NarrowLabelGivesTheMinimum", Rect{1300, 8, 80, 26}, 20, Rect{1326, 8, 54, 26}},
                      WidthCase{"WideLabelGivesLabelPlusTwenty", Rect{1300, 8, 80, 26}, 50, Rect{1310, 8, 70, 26}},
                      WidthCase{"GrowsToTheLeft", Rect{100, 8, 54, 26}, 50, Rect{84, 8, 70, 26}},
                      WidthCase{"HalfAPointIsLeftAlone", Rect{100, 8, 53.5, 26}, 20, Rect{100, 8, 53.5, 26}},
                      WidthCase{"OnePointIsLeftAlone", Rect{100, 8, 71, 26}, 50, Rect{100, 8, 71, 26}},
                      WidthCase{"MoreThanOnePointChanges", Rect{100, 8, 55.5, 26}, 20, Rect{101.5, 8, 54, 26}},
                      WidthCase{"OtherHeightStaysWhileTheWidthFits", Rect{100, 8, 54, 40}, 20, Rect{100, 8, 54, 40}},
                      WidthCase{"WidthChangeSetsTheHeightBackKeepingTheBottom", Rect{100, 8, 54, 40}, 50,
                                Rect{84, 22, 70, 26}}),
    [](const auto& info) { return std::string(info.param.name); });

// However long the label, the badge stays within its screen's free area, where its click is.
TEST(Width, NeverWiderThanTheFreeAreaAndKeptOnIt) {
    // A label of 2820 asks for 2840 and is cut to the screen's 1440. A label of 380 asks for 400;
    // with the right edge at 154 it would start at -246, so it is moved to 0 and the right edge
    // gives way.
    const struct {
        const char* name;
        Rect before;
        double labelWidth;
        Rect after;
    } cases[] = {
        {"label wider than the screen", Rect{1300, 8, 80, 26}, 2820, Rect{0, 8, 1440, 26}},
        {"grown past the left edge", Rect{100, 8, 54, 26}, 380, Rect{0, 8, 400, 26}},
        {"wide but fitting stays", Rect{1300, 8, 80, 26}, 380, Rect{980, 8, 400, 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::FakePlatform fake;
        fake.badgeWindow.setScreen(Rect{0, 0, 1440, 900});
        Badge badge(fake.badgeWindow, fake.settings);
        fake.badgeWindow.setFrame(c.before);
        fake.badgeWindow.fixedLabelWidth = c.labelWidth;
        badge.setReading("x", DisplayState::Low);
        EXPECT_EQ(fake.badgeWindow.frame(), c.after);
        int clicks = 0;
        badge.onClick = [&] { ++clicks; };
        // The resize came before the press, so the frame is the same at press and release and the
        // pair still counts as a click.
        badge.mouseDown();
        badge.mouseUp();
        EXPECT_EQ(clicks, 1);
    }
}

TEST(BadgeColours, PerDisplayState) {
    const Color white = Color::named(Color::Name::TextOnPlate);
    // Background and text are compared together as one pair; green text belongs to the normal
    // state alone, and the other three are white.
    EXPECT_EQ(badgeColors(DisplayState::Stale), (BadgeColors{Color::srgb(0.22, 0.25, 0.32, 0.92), white}));
    EXPECT_EQ(badgeColors(DisplayState::Low), (BadgeColors{Color::srgb(0.73, 0.11, 0.11, 0.95), white}));
    EXPECT_EQ(badgeColors(DisplayState::High), (BadgeColors{Color::srgb(0.71, 0.33, 0.04, 0.95), white}));
    EXPECT_EQ(badgeColors(DisplayState::Normal),
              (BadgeColors{Color::srgb(0.12, 0.16, 0.23, 0.92), Color::srgb(0.29, 0.87, 0.5, 1)}));
}

TEST(BadgeShow, AHiddenBadgeTakesTextColoursAndSizeAndKeepsThemForWhenItIsShown) {
    fake::FakePlatform fake;
    Badge badge(fake.badgeWindow, fake.settings);
    fake.badgeWindow.fixedLabelWidth = 50;
    badge.setReading("12,3 ↑", DisplayState::High);
    // A new reading must not bring up a badge that is hidden; only show does that.
    EXPECT_FALSE(fake.badgeWindow.visible);
    badge.show();
    EXPECT_TRUE(fake.badgeWindow.visible);
    EXPECT_EQ(fake.badgeWindow.label, "12,3 ↑");
    EXPECT_EQ(fake.badgeWindow.labelColor, badgeColors(DisplayState::High).text);
    EXPECT_EQ(fake.badgeWindow.background, badgeColors(DisplayState::High).background);
    EXPECT_EQ(fake.badgeWindow.frame().width, 70);
}

// A press and release that leaves the badge where it was is a click; any move is a drag.
struct ClickCase {
    const char* name;
    // With the lock stored the window is not movable, so the drag leaves its frame alone.
    bool locked;
    double dx;
    double dy;
    // Expected calls of onClick: 1 when the frame ends where it began, otherwise 0.
    int clicks;
};
void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class ClickOrDrag : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickOrDrag, OnlyAReleaseAtTheSameOriginClicks) {
    const auto& c = GetParam();
    fake::FakePlatform fake;
    // Stored before construction, as the badge makes the window movable or not when it is made.
    if (c.locked) fake.settings.setBadgeLocked(true);
    Badge badge(fake.badgeWindow, fake.settings);
    const Rect start = fake.badgeWindow.frame();
    int clicks = 0;
    badge.onClick = [&] { ++clicks; };
    badge.mouseDown();
    fake.badgeWindow.drag(c.dx, c.dy);
    badge.mouseUp();
    EXPECT_EQ(clicks, c.clicks);
    const bool moved = fake.badgeWindow.frame() != start;
    // Exactly one of the two must happen: a move without a click, or a click without a move.
    EXPECT_EQ(moved, c.clicks == 0);
    if (moved) {
        // The window system saved the new place, and the next badge comes back there.
        EXPECT_EQ(fake.badgeWindow.saved.at("SugarPanel"), fake.badgeWindow.frame());
        // Copied first, because the next badge uses the same window and could move it while being
        // constructed.
        const Rect place = fake.badgeWindow.frame();
        Badge next(fake.badgeWindow, fake.settings);
        EXPECT_EQ(fake.badgeWindow.frame(), place);
    }
}

// There is no tolerance: half a point downwards is already a drag. The locked row asks for 3
// points, gets none and so ends as a click.
INSTANTIATE_TEST_SUITE_P(Table, ClickOrDrag,
                         ::testing::Values(ClickCase{"PressAndRelease", false, 0, 0, 1},
                                           ClickCase{"DragThreePoints", false, 3, 0, 0},
                                           ClickCase{"DragHalfAPointDown", false, 0, 0.5, 0},
                                           ClickCase{"LockedDragIsAClick", true, 3, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClickOrDragWithoutHandler, AClickWithNoHandlerDoesNothing) {
    fake::FakePlatform fake;
    Badge badge(fake.badgeWindow, fake.settings);
    // No onClick has been assigned, so the release has to recognise the click and still call
    // nothing.
    badge.mouseDown();
    badge.mouseUp();
    EXPECT_EQ(fake.badgeWindow.frameChanges, 1);  // the first placement only
}

}  // namespace
}  // namespace glucolamp
