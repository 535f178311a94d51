#include "menu/MenuPlacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace glucolamp {

static void PrintTo(const Rect& r, std::ostream* out) {
    *out << '(' << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ')';
}

namespace {

const Rect kWhole{0, 0, 1280, 800};
const Rect kRight{1280, 0, 1920, 1080};
ScreenArea screen(Rect free, Rect whole = kWhole) {
    return ScreenArea{whole, free};
}
Rect point(double x, double y) {
    return Rect{x, y, 1, 1};
}
// The menu of the cases: 400 x 500.
const Size kMenu{400, 500};

struct PlaceCase {
    const char* name;
    Rect anchor;
    double gap;
    std::vector<ScreenArea> screens;
    Rect expected;
};
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const PlaceCase kCases[] = {
    // A click in a 28 px top panel: the menu hangs from the panel's lower edge, at the click.
    {"TopPanel", point(1100, 14), 0, {screen({0, 28, 1280, 772})}, {880, 28, 400, 500}},
    {"TopPanelItemRect", {600, 2, 24, 24}, 0, {screen({0, 28, 1280, 772})}, {600, 28, 400, 500}},
    // Plasma's bottom panel, the work area ending at 756 on an 800 px screen: the menu's lower
    // edge on 756, never over the panel or the item.
    {"BottomPanel", point(1207, 778), 0, {screen({0, 0, 1280, 756})}, {880, 256, 400, 500}},
    {"BottomPanelNearTheLeft", point(10, 790), 0, {screen({0, 0, 1280, 756})}, {10, 256, 400, 500}},
    // Side panels: the menu stands against the panel, at the click's height, kept on screen.
    {"LeftPanel", point(20, 700), 0, {screen({48, 0, 1232, 800})}, {48, 300, 400, 500}},
    {"RightPanel", point(1260, 100), 0, {screen({0, 0, 1232, 800})}, {832, 100, 400, 500}},
    // sway: waybar's click at y=16 lies in the 30 px bar the free area leaves out.
    {"SwayBarAboveTheFreeArea", point(1207, 16), 0, {screen({0, 30, 1280, 770})}, {880, 30, 400, 500}},
    // No work area: the whole screen; a click at the bottom opens upwards, off the click.
    {"NoWorkAreaClickLow", point(700, 790), 0, {screen({0, 0, 0, 0})}, {700, 290, 400, 500}},
    {"NoWorkAreaClickHigh", point(700, 5), 0, {screen({0, 0, 0, 0})}, {700, 6, 400, 500}},
    // The badge on the free area: 4 below it, or 4 above it when there is no room below.
    {"BadgeHigh", {1140, 36, 80, 26}, 4, {screen({0, 28, 1280, 772})}, {880, 66, 400, 500}},
    {"BadgeLow", {300, 700, 80, 26}, 4, {screen({0, 28, 1280, 772})}, {300, 196, 400, 500}},
    // Room neither below nor above: the side with more, pushed inside.
    {"BadgeMiddleOfAShortScreen", {300, 250, 80, 26}, 4, {screen({0, 0, 1280, 600}, {0, 0, 1280, 600})},
     {300, 100, 400, 500}},
    // A corner outside both edges counts as the top panel's.
    {"CornerOfTopAndLeftPanels", point(10, 10), 0, {screen({48, 28, 1232, 772})}, {48, 28, 400, 500}},
    // Two screens: the one that holds the click, whatever the other's free area.
    {"SecondScreenBottomPanel", point(2500, 1070), 0,
     {screen({0, 28, 1280, 772}), screen({1280, 0, 1920, 1040}, kRight)}, {2500, 540, 400, 500}},
    {"SecondScreenRightEdge", point(3190, 5), 0,
     {screen({0, 28, 1280, 772}), screen({1280, 30, 1920, 1050}, kRight)}, {2800, 30, 400, 500}},
    {"ClickBetweenScreensTakesTheNearest", point(3300, 500), 0,
     {screen(kWhole), screen({1280, 0, 1920, 1040}, kRight)}, {2800, 500, 400, 500}},
    // Larger than the free area: its left and top edges.
    {"TallerThanTheFreeArea", point(100, 790), 0, {screen({0, 0, 1280, 300})}, {100, 0, 400, 500}},
    // No screens at all: under the anchor.
    {"NoScreens", {10, 20, 80, 26}, 4, {}, {10, 50, 400, 500}},
};
// clang-format on

class MenuPlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(MenuPlacement, KeepsOffThePanelAndTheAnchorAndOnTheScreen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(menuPlace(kMenu, c.anchor, c.gap, c.screens), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuPlacement, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoomCase {
    const char* name;
    Rect anchor;
    std::vector<ScreenArea> screens;
    Rect expected;
};
void PrintTo(const RoomCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const RoomCase kRooms[] = {
    // In a panel: the whole free area, which the menu then keeps to.
    {"BottomPanel", point(1207, 778), {screen({0, 0, 1280, 756})}, {0, 0, 1280, 756}},
    {"SwayBar", point(1207, 16), {screen({0, 30, 1280, 770})}, {0, 30, 1280, 770}},
    // On the free area: below when the menu fits there, else above, else the larger part.
    {"BadgeHigh", {1140, 36, 80, 26}, {screen({0, 28, 1280, 772})}, {0, 62, 1280, 738}},
    {"BadgeLow", {300, 700, 80, 26}, {screen({0, 28, 1280, 772})}, {0, 28, 1280, 672}},
    {"ShortScreenAboveIsLarger", {300, 310, 80, 26}, {screen({0, 0, 1280, 600}, {0, 0, 1280, 600})},
     {0, 0, 1280, 310}},
    {"NoScreens", point(5, 5), {}, {}},
};
// clang-format on

class MenuRoom : public testing::TestWithParam<RoomCase> {};

TEST_P(MenuRoom, IsWhereTheMenuGoes) {
    const RoomCase& c = GetParam();
    const Rect room = menuRoom(kMenu, c.anchor, 0, c.screens);
    EXPECT_EQ(room, c.expected);
    // A menu as high as its room, placed, lies in it.
    if (room.height > 0) {
        const Rect placed = menuPlace(Size{400, room.height}, c.anchor, 0, c.screens);
        EXPECT_GE(placed.minY(), room.minY());
        EXPECT_LE(placed.maxY(), room.maxY());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MenuRoom, testing::ValuesIn(kRooms),
                         [](const auto& info) { return std::string(info.param.name); });

// Wherever the click lands, a menu that fits stays inside the free area of its screen and off a
// panel click's point.
TEST(MenuPlacementSweep, AnyClickOnABottomPanelKeepsTheMenuInTheWorkArea) {
    const std::vector<ScreenArea> screens{screen({0, 0, 1280, 756})};
    for (double x = 0; x < 1280; x += 37) {
        for (double y = 757; y < 800; y += 7) {
            const Rect r = menuPlace(kMenu, point(x, y), 0, screens);
            EXPECT_GE(r.minX(), 0);
            EXPECT_LE(r.maxX(), 1280);
            EXPECT_GE(r.minY(), 0);
            EXPECT_LE(r.maxY(), 756) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace glucolamp
