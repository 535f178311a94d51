/*
 * Runs the badge on real Qt widgets with a temporary frames file, checking its window flags, size,
 * placement, dragging, first appearance and mask. Most tests build the core `Badge` over a
 * `QtBadgeWindow`; mouse events sent to the widget reach the core through callbacks, and frame
 * changes end up in the file. Tests read that file back through a separate `FrameStore`, through
 * JSON or with a second badge. The last tests need no window: they check the file's default path
 * and the screen area left free by docks.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <fstream>
#include <vector>

#include "badge/Badge.h"
#include "desktop/BadgeWidget.h"
#include "desktop/FrameStore.h"
#include "desktop/QtBadgeWindow.h"
#include "desktop/QtTestApp.h"
#include "desktop/X11WorkArea.h"
#include "fake/FakePlatform.h"
#include "linux/SettingsFile.h"
#include "settings/Settings.h"
#include "support/ScopedEnv.h"

namespace glucolamp {
namespace {

class QtBadgeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is constructed.
        test::qtApp();
        ASSERT_TRUE(dir.isValid());
    }

    // The folder is new for each test, so the file is absent until a test writes it or a badge
    // saves to it. A badge built before that is on its first run.
    std::filesystem::path framesFile() const { return std::filesystem::path(dir.path().toStdString()) / "frames.json"; }

    // A real badge: the core's Badge over the Qt window, wired as the application wires it.
    struct OnScreen {
        OnScreen(std::filesystem::path file, Settings& settings) : window(std::move(file)), core(window, settings) {
            // These callbacks capture `this`, so an `OnScreen` has to stay where it was
            // constructed.
            window.onMouseDown = [this] { core.mouseDown(); };
            window.onMouseUp = [this] { core.mouseUp(); };
            core.onClick = [this] { ++clicks; };
        }
        // Presses at a point of the badge, moves the pointer by (dx, dy) and releases.
        void pressMoveRelease(int dx, int dy) {
            BadgeWidget* w = window.widget();
            const QPointF local(10, 10);
            // Taken once, before the press: the badge may move under the pointer during the drag,
            // so every later position is counted from this fixed screen point.
            const QPointF global = w->mapToGlobal(local);
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
            // The path is split in three, so a drag by 30 passes 10, 20 and 30. The last move
            // already reaches the end point and the release adds no distance.
            for (int step = 1; step <= 3; ++step) {
                const QPointF at = global + QPointF(dx * step / 3.0, dy * step / 3.0);
                // In a Qt move event the button that caused it is `NoButton`, while the held
                // buttons still include the left one. The local position is computed anew because
                // the widget may have moved since the previous step.
                QMouseEvent move(QEvent::MouseMove, w->mapFromGlobal(at), at, Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(w, &move);
            }
            const QPointF end = global + QPointF(dx, dy);
            // The button being released is named as the cause but no longer counts as held.
            QMouseEvent release(QEvent::MouseButtonRelease, w->mapFromGlobal(end), end, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            // `sendEvent` delivers before it returns, so callers can check the result without
            // running an event loop.
            QApplication::sendEvent(w, &release);
        }
        // Declared before `core`, which is constructed over it and is destroyed first.
        QtBadgeWindow window;
        Badge core;
        int clicks = 0;
    };

    fake::FakePlatform fake;  // Settings for the Badge
    QTemporaryDir dir;
};

// Where each of the plate's top rows starts, in the pixels of the region.
std::vector<int> rowStarts(const QRegion& region, int rows) {
    std::vector<int> starts;
    for (int y = 0; y < rows; ++y) {
        // 1 << 20 is 1048576, far right of any plate here; a row that no rectangle covers keeps
        // this value.
        int left = 1 << 20;
        // A region is a set of rectangles, each possibly several rows high, so the leftmost one
        // covering the row decides. `QRect::bottom()` is the last row inside the rectangle, hence
        // the `<=`.
        for (const QRect& r : region)
            if (r.top() <= y && y <= r.bottom()) left = std::min(left, r.left());
        starts.push_back(left);
    }
    return starts;
}

// Without a compositor the mask cuts the corners. On a 2x screen it is cut in device pixels: the
// corner steps by single pixels, where a mask of logical pixels scaled up steps by two.
TEST(BadgeMask, OnATwiceScreenTheCornersStepBySinglePixels) {
    // Twice 80 by 26 with radius 7, so both regions describe the same plate in device pixels and
    // their 14 corner rows can be compared.
    const QRegion device = BadgeWidget::plate(QSize(160, 52), 14);
    const QRegion scaled = QTransform::fromScale(2, 2).map(BadgeWidget::plate(QSize(80, 26), 7));
    const std::vector<int> fine = rowStarts(device, 14);
    const std::vector<int> coarse = rowStarts(scaled, 14);
    // Doubling makes every edge even, so an odd start in `fine` can only come from a mask cut at
    // device resolution.
    EXPECT_TRUE(std::all_of(coarse.begin(), coarse.end(), [](int x) { return x % 2 == 0; }));
    EXPECT_TRUE(std::any_of(fine.begin(), fine.end(), [](int x) { return x % 2 == 1; }));
    EXPECT_GT(fine.front(), 4) << "a rounded corner";
    EXPECT_EQ(fine.back(), 0);
    // Going down the corner, the left edge may stay or move outwards, never back in.
    for (std::size_t i = 1; i < fine.size(); ++i) EXPECT_LE(fine[i], fine[i - 1]);
}

TEST_F(QtBadgeWindowTest, IsAFramelessToolWindowThatNeverTakesFocus) {
    OnScreen badge(framesFile(), fake.settings);
    const BadgeWidget* w = badge.window.widget();
    ASSERT_NE(w, nullptr);
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    // Bypassing the window manager would leave the badge unmanaged; it has to stay an ordinary
    // managed window.
    EXPECT_FALSE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(w->size(), QSize(80, 26));
    badge.core.show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    badge.core.hide();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(QtBadgeWindowTest, TheLabelWidthFollowsTheText) {
    OnScreen badge(framesFile(), fake.settings);
    badge.window.setLabel("5,4→", Color::named(Color::Name::TextOnPlate));
    const double shortWidth = badge.window.labelWidth();
    badge.window.setLabel("18,8↑↑·120м", Color::named(Color::Name::TextOnPlate));
    const double longWidth = badge.window.labelWidth();
    // The bounds are loose because the measured width depends on the installed fonts.
    EXPECT_GT(shortWidth, 20);
    EXPECT_LT(shortWidth, 54);
    EXPECT_GT(longWidth, shortWidth + 30);
    badge.window.setLabel("11,1", Color::named(Color::Name::TextOnPlate));
    const double ones = badge.window.labelWidth();
    badge.window.setLabel("88,8", Color::named(Color::Name::TextOnPlate));
    EXPECT_EQ(badge.window.labelWidth(), ones) << "digits of the badge are monospaced";
}

TEST_F(QtBadgeWindowTest, AFirstRunPlacesTheBadgeUnderTheTopRightCorner) {
    OnScreen badge(framesFile(), fake.settings);
    ASSERT_FALSE(badge.window.screens().empty());
    const Rect screen = badge.window.screens().front().available;
    // The badge is 80 wide, so starting 140 before the right edge leaves 60 free beside it. On an
    // available area ending at x = 1280 it would span 1140 to 1220.
    EXPECT_EQ(badge.window.frame(), (Rect{screen.maxX() - 140, screen.minY() + 8, 80, 26}));
}

TEST_F(QtBadgeWindowTest, TheBadgeFitsItsTextKeepingItsRightEdgeAndTheFitIsSaved) {
    OnScreen badge(framesFile(), fake.settings);
    badge.window.setFrame(Rect{300, 100, 80, 26});  // well inside the screen, which it never leaves
    struct Case {
        const char* text;
        double minimum;
    };
    // Short, long, short again: the badge has to grow and then shrink, both times from its left
    // side. The right edge stays at 300 + 80 = 380 and the bottom at 100 + 26 = 126.
    for (const Case& c : {Case{"—", 54}, Case{"18,8↑↑·120м", 90}, Case{"5,4→", 54}}) {
        SCOPED_TRACE(c.text);
        badge.core.setReading(c.text, DisplayState::Normal);
        const Rect f = badge.window.frame();
        EXPECT_EQ(f.maxX(), 380);
        EXPECT_EQ(f.maxY(), 126);
        EXPECT_GE(f.width, c.minimum);
        // The width is the label plus 20, but at least 54. The tolerance of 1 covers rounding to
        // whole pixels.
        EXPECT_NEAR(f.width, std::max(54.0, badge.window.labelWidth() + 20), 1);
        // A new `FrameStore` reads the file itself, so this proves the frame was written and not
        // merely kept in memory.
        EXPECT_EQ(FrameStore(framesFile()).load(Badge::kSavedFrameName), f);
    }
}

TEST_F(QtBadgeWindowTest, FramesRoundToWholePixelsKeepingTheRightEdge) {
    OnScreen badge(framesFile(), fake.settings);
    // Rounding position and width separately could shift the right edge: for 61.5, x = 838.5 would
    // become 839 and the width 62, ending at 901 instead of 900.
    for (double width : {54.0, 70.4, 61.5, 96.6}) {
        badge.window.setFrame(Rect{900.0 - width, 40, width, 26});
        const Rect f = badge.window.frame();
        EXPECT_EQ(f.maxX(), 900) << width;
        EXPECT_NEAR(f.width, width, 0.5);
        EXPECT_EQ(f.height, 26);
    }
}

TEST_F(QtBadgeWindowTest, TheFrameIsSavedUnderItsNameAndRestoredByTheNextRun) {
    const Rect moved{612, 333, 70, 26};
    {
        // The inner scope destroys the first badge, so the next one can know the frame only from
        // the file.
        OnScreen badge(framesFile(), fake.settings);
        badge.window.setPlacedByUser(true);  // as a drag does
        badge.window.setFrame(moved);
    }
    {
        OnScreen next(framesFile(), fake.settings);
        EXPECT_TRUE(next.core.placedByUser());
        EXPECT_EQ(next.window.savedFrame(Badge::kSavedFrameName), (SavedFrame{moved, true}));
        EXPECT_EQ(next.window.frame(), moved);
        EXPECT_EQ(next.window.savedFrame("Other"), std::nullopt);
    }
}

// The file keeps the keys every earlier version wrote and reads; whether the user placed the
// badge rides along, and a file from before it existed counts as placed by the user.
TEST_F(QtBadgeWindowTest, TheFramesFileKeepsItsFormatAndRemembersWhoPlacedTheBadge) {
    // The key is spelled out instead of using `Badge::kSavedFrameName`, so changing the constant
    // fails here rather than losing saved positions. The temporary stream closes at the end of the
    // statement, before the badge reads the file.
    std::ofstream(framesFile()) << R"({"SugarPanel": {"x": 300, "y": 200, "width": 62, "height": 26}})";
    {
        OnScreen badge(framesFile(), fake.settings);
        EXPECT_TRUE(badge.core.placedByUser());
        EXPECT_EQ(badge.window.frame(), (Rect{300, 200, 62, 26}));
    }
    // Without the file the next badge makes a first run, so its placed-by-user state has to come
    // from the drag.
    std::filesystem::remove(framesFile());
    {
        OnScreen badge(framesFile(), fake.settings);
        badge.window.setFrame(Rect{400, 300, 80, 26});
        badge.core.show();
        badge.pressMoveRelease(30, 20);
        EXPECT_TRUE(badge.core.placedByUser());
    }
    QFile file(QString::fromStdString(framesFile().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object().value("SugarPanel").toObject();
    EXPECT_EQ(entry.value("x").toDouble(), 430);
    EXPECT_EQ(entry.value("y").toDouble(), 320);
    EXPECT_EQ(entry.value("width").toDouble(), 80);
    EXPECT_EQ(entry.value("height").toDouble(), 26);
    EXPECT_EQ(entry.value("placedByUser"), QJsonValue(true));
}

// Tiling window managers float a window whose minimum and maximum sizes are its own size.
TEST_F(QtBadgeWindowTest, ItsSizeIsFixedAtEveryWidth) {
    OnScreen badge(framesFile(), fake.settings);
    const BadgeWidget* w = badge.window.widget();
    // The width changes in both directions, so the limits must be renewed with each new text.
    for (const char* text : {"5,4→", "18,8↑↑·120м", "—"}) {
        badge.core.setReading(text, DisplayState::Low);
        EXPECT_EQ(w->minimumSize(), w->size()) << text;
        EXPECT_EQ(w->maximumSize(), w->size()) << text;
    }
}

TEST_F(QtBadgeWindowTest, ASavedFrameOffEveryScreenOrUnreadableIsNotRestored) {
    // In order: a frame outside the screens, a zero width, a string as a coordinate, an array in
    // place of the object, JSON cut off midway and a file with no content.
    const std::vector<std::string> files{
        R"({"SugarPanel": {"x": -5000, "y": 40, "width": 70, "height": 26}})",
        R"({"SugarPanel": {"x": 10, "y": 40, "width": 0, "height": 26}})",
        R"({"SugarPanel": {"x": "10", "y": 40, "width": 70, "height": 26}})",
        R"({"SugarPanel": [10, 40, 70, 26]})",
        R"({"SugarPanel": {"x": 10, "y": 40, "wid)",
        "",
    };
    for (const std::string& text : files) {
        std::ofstream(framesFile()) << text;
        QtBadgeWindow window(framesFile());
        // There is no `Badge` over this window, so the test creates it itself; the frame then
        // stays at the default 80 by 26 at the origin.
        window.create(BadgeWindowStyle{});
        EXPECT_EQ(window.savedFrame(Badge::kSavedFrameName), std::nullopt) << text;
        EXPECT_EQ(window.frame(), (Rect{0, 0, 80, 26}));
        // Saving starts a good file again.
        window.saveFrameAs(Badge::kSavedFrameName);
        // After `saveFrameAs` has set the name, a change of frame is written to the file under it.
        window.setFrame(Rect{20, 30, 60, 26});
        EXPECT_EQ(FrameStore(framesFile()).load(Badge::kSavedFrameName), (Rect{20, 30, 60, 26}));
    }
}

TEST_F(QtBadgeWindowTest, APressAndReleaseInPlaceIsAClick) {
    OnScreen badge(framesFile(), fake.settings);
    badge.window.setFrame(Rect{400, 300, 80, 26});
    badge.core.show();
    badge.pressMoveRelease(0, 0);
    EXPECT_EQ(badge.clicks, 1);
    EXPECT_EQ(badge.window.frame(), (Rect{400, 300, 80, 26}));
}

TEST_F(QtBadgeWindowTest, ADragMovesAnUnlockedBadgeAndIsSaved) {
    OnScreen badge(framesFile(), fake.settings);
    badge.window.setFrame(Rect{400, 300, 80, 26});
    badge.core.show();
    // A drag must not count as a click as well: the frame moves to 400 + 30 and 300 - 20, and
    // `clicks` stays 0.
    badge.pressMoveRelease(30, -20);
    EXPECT_EQ(badge.clicks, 0);
    EXPECT_EQ(badge.window.frame(), (Rect{430, 280, 80, 26}));
    EXPECT_EQ(FrameStore(framesFile()).load(Badge::kSavedFrameName), (Rect{430, 280, 80, 26}));
}

TEST_F(QtBadgeWindowTest, ALockedBadgeStaysAndEveryPressIsAClick) {
    OnScreen badge(framesFile(), fake.settings);
    badge.window.setFrame(Rect{400, 300, 80, 26});
    badge.core.setMovable(false);
    badge.core.show();
    // The same movement as in the drag test, but with the badge locked the distance no longer
    // matters and the release still clicks.
    badge.pressMoveRelease(30, -20);
    EXPECT_EQ(badge.clicks, 1);
    EXPECT_EQ(badge.window.frame(), (Rect{400, 300, 80, 26}));
}

// Before its first reading the badge is clear with the theme's "…": never an opaque black plate
// with black text. Rendered as the badge starts (FloatPanel's first label, no background yet),
// with and without a compositor, under a light and a dark palette.
struct StartCase {
    const char* name;
    bool composited;
    bool dark;
};
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class BadgeAtStart : public QtBadgeWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(BadgeAtStart, IsClearWithAReadableEllipsis) {
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette light = QApplication::palette();
    QPalette palette = light;
    if (GetParam().dark) {
        palette.setColor(QPalette::Window, QColor(40, 40, 40));
        palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    }
    QApplication::setPalette(palette);  // the session's theme, before the badge is made
    OnScreen badge(framesFile(), fake.settings);
    BadgeWidget* widget = badge.window.widget();
    // Set by hand, so both ways of painting run whatever the test machine's display offers.
    widget->setComposited(GetParam().composited);
    widget->resize(60, 26);
    widget->setBackground(QColor());  // no colour at all: as good as none set yet
    // `grab()` renders the widget without showing it. ARGB32 keeps the alpha channel, which the
    // checks below need.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    // Half way down the left side, below the rounded corner and away from the text.
    const QColor corner = image.pixelColor(2, image.height() / 2);
    if (GetParam().composited)
        EXPECT_EQ(corner.alpha(), 0) << "clear where there is no text";
    else
        EXPECT_EQ(corner.rgb(), palette.color(QPalette::Window).rgb()) << "the theme's window colour";
    // The "…" shows in a colour far from the plate's: the theme's text against its window.
    const double plate = GetParam().composited ? palette.color(QPalette::Window).lightnessF() : corner.lightnessF();
    double farthest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only opaque pixels count. A fully transparent one reads as black and would look like
            // strong contrast against a light theme even with no text drawn.
            if (pixel.alpha() == 255) farthest = std::max(farthest, std::abs(pixel.lightnessF() - plate));
        }
    // In the dark theme, text at 235 / 255 = 0.92 against a window at 40 / 255 = 0.16 gives about
    // 0.76.
    EXPECT_GT(farthest, 0.6) << "the ellipsis stands out";
    QApplication::setPalette(light);
}

INSTANTIATE_TEST_SUITE_P(Themes, BadgeAtStart,
                         ::testing::Values(StartCase{"ComposedLight", true, false},
                                           StartCase{"ComposedDark", true, true}, StartCase{"PlainLight", false, false},
                                           StartCase{"PlainDark", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frames file lives beside the settings file by the same rules: without HOME the home
// folder comes from the password database, never a folder relative to wherever it started.
TEST(FramesFilePath, FollowsTheSettingsFilesFolder) {
    // Both variables have to be unset, since a set `XDG_CONFIG_HOME` decides the folder without
    // `HOME`.
    test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    test::ScopedEnv home("HOME", std::nullopt);
    const auto withoutHome = FrameStore::defaultPath();
    EXPECT_TRUE(withoutHome.is_absolute()) << withoutHome;
    EXPECT_EQ(withoutHome.parent_path(), SettingsFile::defaultPath().parent_path());
    config.set("/elsewhere/config");
    EXPECT_EQ(FrameStore::defaultPath(), "/elsewhere/config/glucolamp/frames.json");
}

// What docks' struts leave free of a screen, where the window manager publishes no work area
// (i3): a 1280x800 root window holding two screens, one above the other at 1280x400.
struct StrutCase {
    const char* name;
    QRect screen;
    // Each entry holds the side, the depth reserved from that edge of the root window, and the
    // first and last pixel covered along it; 0 to 1279 is the full width of 1280.
    std::vector<ReservedEdge> struts;
    QRect expected;
};
using Side = ReservedEdge::Side;
const QRect kRoot(0, 0, 1280, 800);
// Depths count from the root's edges, not the screen's. For the lower screen, starting at y = 400,
// a top bar of 21 ends far above it and cuts nothing, while a bottom bar leaves rows up to 800 -
// 21 = 779, a height of 379. Side docks add up: 1280 - 48 - 30 = 1202. A dock spanning part of an
// edge still cuts the full strip, and one that would leave no area is ignored.
const StrutCase kStrutCases[] = {
    StrutCase{"NoDocks", kRoot, {}, kRoot},
    StrutCase{"I3barAtTheTop", kRoot, {{Side::Top, 21, 0, 1279}}, QRect(0, 21, 1280, 779)},
    StrutCase{"I3barAtTheBottom", kRoot, {{Side::Bottom, 21, 0, 1279}}, QRect(0, 0, 1280, 779)},
    StrutCase{
        "ALeftAndARightDock", kRoot, {{Side::Left, 48, 0, 799}, {Side::Right, 30, 100, 500}}, QRect(48, 0, 1202, 800)},
    StrutCase{"APartialTopBarStillReservesItsHeight", kRoot, {{Side::Top, 24, 1000, 1279}}, QRect(0, 24, 1280, 776)},
    StrutCase{"TheUpperScreensBarLeavesTheLowerAlone",
              QRect(0, 400, 1280, 400),
              {{Side::Top, 21, 0, 1279}},
              QRect(0, 400, 1280, 400)},
    StrutCase{"TheLowerScreensBarCutsItsBottom",
              QRect(0, 400, 1280, 400),
              {{Side::Bottom, 21, 0, 1279}},
              QRect(0, 400, 1280, 379)},
    StrutCase{"ADockThatWouldLeaveNothingIsNotBelieved", kRoot, {{Side::Top, 800, 0, 1279}}, kRoot}};

TEST(StrutFreeArea, CutsWhatTheDocksReserve) {
    for (const auto& c : kStrutCases) {
        SCOPED_TRACE(c.name);
        // The root's size is passed beside the screen because right and bottom struts are measured
        // from its far edges.
        EXPECT_EQ(X11WorkArea::freeArea(c.screen, QSize(1280, 800), c.struts), c.expected);
    }
}

}  // namespace
}  // namespace glucolamp
