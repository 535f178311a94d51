// The badge, the chart and the tray icon on a 2x screen: laid out as at 1x, and drawn for the
// device pixels rather than enlarged. Each widget is rendered at device pixel ratios 1 and 2.
// The program runs once on a 1x screen and once more with QT_SCALE_FACTOR=2
// (tests/CMakeLists.txt), where the fonts and the screen are those of a 2x application.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QWidgetAction>
#include <cmath>
#include <functional>
#include <vector>

#include "badge/Badge.h"
#include "chart/Chart.h"
#include "desktop/BadgeWidget.h"
#include "desktop/ChartWidget.h"
#include "desktop/QtColors.h"
#include "desktop/QtFonts.h"
#include "desktop/QtMenu.h"
#include "desktop/QtTestApp.h"
#include "desktop/StatusIconImage.h"
#include "desktop/XEmbedTrayIcon.h"
#include "fake/FakeCalendar.h"
#include "fake/FakeClock.h"
#include "menu/MenuRows.h"
#include "platform/BadgeWindow.h"
#include "reading/DisplayState.h"

namespace glucolamp {
namespace {

const QColor kBehind(128, 128, 128);  // what lies behind the widget: far from black and white

// The widget painted at that pixel ratio (as its backing store would be) over kBehind, in device
// pixels.
QImage rendered(QWidget& widget, double dpr) {
    QImage image((QSizeF(widget.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.setDevicePixelRatio(1);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(kBehind);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

int luma(QRgb p) {
    return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
}

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    long pixels = 0;
};

// Where the pixels of one kind of ink lie.
Box inkBox(const QImage& image, const std::function<bool(const QColor&)>& isInk) {
    Box box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixelColor(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
                ++box.pixels;
            }
    return box;
}

struct InkKind {
    const char* name;
    std::function<bool(const QColor&)> isInk;
};

const std::vector<InkKind>& inkKinds() {
    static const std::vector<InkKind> kinds = {
        {"dark", [](const QColor& c) { return c.lightnessF() < 0.3; }},
        {"light", [](const QColor& c) { return c.lightnessF() > 0.8; }},
        {"coloured", [](const QColor& c) { return c.hslSaturationF() > 0.35 && c.lightnessF() > 0.2; }},
    };
    return kinds;
}

// Steep steps: neighbours whose brightness differs by more than 100 of 255.
constexpr int kSteep = 100;

// Steep steps of a 2x image between the two device pixels of one logical pixel (columns 2k and
// 2k + 1, rows likewise). An enlarged 1x image has none there when enlarged by doubling pixels,
// and few anywhere when enlarged smoothly (an edge spreads over two device pixels); an image
// drawn for the device pixels has as many there as between logical pixels.
long steepStepsWithinLogicalPixels(const QImage& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); x += 2)
            n += std::abs(luma(image.pixel(x, y)) - luma(image.pixel(x + 1, y))) > kSteep;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x < image.width(); ++x)
            n += std::abs(luma(image.pixel(x, y)) - luma(image.pixel(x, y + 1))) > kSteep;
    return n;
}

long steepSteps(const QImage& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x)
            n += std::abs(luma(image.pixel(x, y)) - luma(image.pixel(x + 1, y))) > kSteep;
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += std::abs(luma(image.pixel(x, y)) - luma(image.pixel(x, y + 1))) > kSteep;
    return n;
}

// The detail a 2x image has beyond the 1x one, per steep step of the 1x one: about 1 for an
// image drawn for the device pixels (its edges are twice as long and half of its steps fall
// within logical pixels), near 0 for an enlarged 1x image.
double detail(const QImage& at2, const QImage& at1) {
    return double(steepStepsWithinLogicalPixels(at2)) / std::max(1L, steepSteps(at1));
}

// The mean brightness difference, 0 to 255, between the 1x image and the 2x one averaged over
// each logical pixel's four device pixels: a text or line out of place shows as a difference
// over its whole area, antialiasing only along edges.
double meanDifferenceAt1x(const QImage& at2, const QImage& at1) {
    double total = 0;
    for (int y = 0; y < at1.height(); ++y)
        for (int x = 0; x < at1.width(); ++x) {
            const int sum = luma(at2.pixel(2 * x, 2 * y)) + luma(at2.pixel(2 * x + 1, 2 * y)) +
                            luma(at2.pixel(2 * x, 2 * y + 1)) + luma(at2.pixel(2 * x + 1, 2 * y + 1));
            total += std::abs(sum / 4.0 - luma(at1.pixel(x, y)));
        }
    return total / (double(at1.width()) * at1.height());
}

void expectSameLayoutAndSharp(const QImage& at1, const QImage& at2, const std::string& name) {
    at1.save(QString::fromStdString(test::artifactsDir() + "/hidpi-" + name + "-1x.png"));
    at2.save(QString::fromStdString(test::artifactsDir() + "/hidpi-" + name + "-2x.png"));
    ASSERT_EQ(at2.size(), at1.size() * 2);
    // Layout: each kind of ink spans the same logical area, give or take what hinting and the
    // rounding of a text's baseline to whole pixels at 1x move (up to a logical pixel and a half).
    constexpr int slack = 3;
    int kindsSeen = 0;
    for (const InkKind& kind : inkKinds()) {
        const Box one = inkBox(at1, kind.isInk), two = inkBox(at2, kind.isInk);
        if (one.pixels < 4) continue;
        ++kindsSeen;
        SCOPED_TRACE(kind.name);
        EXPECT_NEAR(two.left, 2 * one.left, slack);
        EXPECT_NEAR(two.top, 2 * one.top, slack);
        EXPECT_NEAR(two.right, 2 * one.right, slack);
        EXPECT_NEAR(two.bottom, 2 * one.bottom, slack);
        // About four device pixels for each logical one (thin strokes round either way).
        EXPECT_GT(two.pixels, 2.5 * one.pixels);
        EXPECT_LT(two.pixels, 5.5 * one.pixels);
    }
    EXPECT_GE(kindsSeen, 2) << "the rendering shows too little to compare";
    const double difference = meanDifferenceAt1x(at2, at1);
    ::testing::Test::RecordProperty("mean_difference", std::to_string(difference));
    EXPECT_LT(difference, 10.0);
    // Sharp: drawn for the device pixels, unlike the 1x image enlarged either way.
    const double drawn = detail(at2, at1);
    const double doubled = detail(at1.scaled(at2.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation), at1);
    const double smooth = detail(at1.scaled(at2.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), at1);
    ::testing::Test::RecordProperty("detail_drawn", std::to_string(drawn));
    ::testing::Test::RecordProperty("detail_enlarged", std::to_string(std::max(doubled, smooth)));
    EXPECT_LT(std::max(doubled, smooth), 0.35) << "the measure no longer tells an enlarged image";
    EXPECT_GT(drawn, 0.6) << "the 2x rendering looks enlarged from 1x; see " << test::artifactsDir();
}

struct BadgeCase {
    const char* name;
    bool composited;
    DisplayState state;
    bool clear;  // no plate: the text with its halo over the desktop
    const char* text;
};

void PrintTo(const BadgeCase& c, std::ostream* os) {
    *os << c.name;
}

class HiDpiBadge : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(HiDpiBadge, IsLaidOutAsAt1xAndDrawnForTheDevicePixels) {
    test::qtApp();
    const BadgeCase c = GetParam();
    const BadgeWindowStyle style;
    BadgeWidget widget(style.cornerRadius, c.composited);
    widget.setLabelFont(qtFont(style.labelFont));
    widget.resize(96, 26);
    const BadgeColors colors = badgeColors(c.state);
    widget.setText(QString::fromUtf8(c.text), qtColor(colors.text, widget.palette()));
    widget.setBackground(c.clear ? QColor(Qt::transparent) : qtColor(colors.background, widget.palette()));
    expectSameLayoutAndSharp(rendered(widget, 1), rendered(widget, 2), std::string("badge-") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, HiDpiBadge,
                         ::testing::Values(BadgeCase{"low_plate", true, DisplayState::Low, false, "3,1↘·12м"},
                                           BadgeCase{"normal_clear", true, DisplayState::Normal, true, "6,4→"},
                                           BadgeCase{"high_no_compositor", false, DisplayState::High, false, "14,2↗"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HiDpiChart, IsLaidOutAsAt1xWithItsLinesDrawnForTheDevicePixels) {
    test::qtApp();
    fake::FakeClock clock;
    clock.set(1'800'000'000 + 17 * 60);
    fake::FakeCalendar calendar(3 * 3600);
    Chart chart;
    chart.setLow(3.9);
    chart.setHigh(10.0);
    chart.setDayMax(15.2);
    std::vector<HistoryPoint> points;
    for (int minutes = 6 * 60; minutes >= 0; minutes -= 5)
        points.push_back(
            HistoryPoint{clock.now() - minutes * 60.0, std::round((7 + 4 * std::sin(minutes / 50.0)) * 10) / 10});
    chart.setPoints(points);
    ChartWidget widget(chart, clock, calendar);
    expectSameLayoutAndSharp(rendered(widget, 1), rendered(widget, 2), "chart");
}

// The status menu with the chart on the screen the program runs on (a 1280x800 screen at 2x in
// the scaled run: 640 x 400 points): opened from the item in a bottom panel it fits the free area
// in one column, the chart shrunk no further than its least size, "Выход" last at the bottom,
// the chart as wide as the menu, and no hour label cut.
TEST(HiDpiMenu, FitsTheScreenInOneColumnWithTheChartShrunk) {
    test::qtApp();
    fake::FakeClock clock;
    clock.set(1'800'000'000 + 60);  // a minute past a full hour in the fixed zone
    fake::FakeCalendar calendar(3 * 3600);
    Chart chart;
    std::vector<HistoryPoint> points;
    for (int minutes = 6 * 60; minutes >= 0; minutes -= 5)
        points.push_back(HistoryPoint{clock.now() - minutes * 60.0, 7 + 3 * std::sin(minutes / 40.0)});
    chart.setPoints(points);
    QtMenu menu;
    menu.hostChart(chart, clock, calendar);
    MenuState state;
    state.status = "Нет связи с сервером 4 мин. Последнее: сахар в норме, стабильно";
    state.signedIn = true;
    state.email = "someone@example.org";
    menu.onAboutToOpen = [&] {
        menu.removeAll();
        for (const MenuItem& row : menuRows(state)) menu.append(row);
    };
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect free = screen->availableGeometry();
    // A click near the bottom right corner (the offscreen screen has no panels): the menu
    // opens above it, in the room left there.
    const QRect item(free.right() - 40, free.bottom() - 12, 1, 1);
    menu.openBeside(item);
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    QMenu& widget = menu.widget();
    const QRect at = widget.geometry();
    SCOPED_TRACE(QStringLiteral("screen %1x%2, menu %3x%4 at %5,%6")
                     .arg(free.width())
                     .arg(free.height())
                     .arg(at.width())
                     .arg(at.height())
                     .arg(at.x())
                     .arg(at.y())
                     .toStdString());
    EXPECT_TRUE(free.contains(at)) << "inside the free area";
    EXPECT_LE(at.bottom(), item.top()) << "off the click";
    const QList<QAction*> actions = widget.actions();
    ASSERT_EQ(actions.size(), 13);
    for (QAction* action : actions)
        EXPECT_EQ(widget.actionGeometry(action).left(), widget.actionGeometry(actions[0]).left())
            << "one column: " << action->text().toStdString();
    EXPECT_EQ(actions.back()->text(), QStringLiteral("Выход"));
    EXPECT_GT(widget.actionGeometry(actions.back()).top(), widget.actionGeometry(actions[11]).top());
    QWidget* chartWidget = qobject_cast<QWidgetAction*>(actions[1])->defaultWidget();
    EXPECT_GE(chartWidget->height(), ChartWidget::kMinimumSize.height());
    EXPECT_EQ(chartWidget->width(), widget.actionGeometry(actions[1]).width())
        << "the chart is drawn at its widget's size";
    // The menu as the user sees it, for a person to look at.
    const QPixmap shot = widget.grab();
    const std::string name = screen->devicePixelRatio() > 1 ? "menu-2x.png" : "menu-1x.png";
    shot.save(QString::fromStdString(test::artifactsDir() + "/" + name));
    widget.hide();
}

// Qt's XEmbed tray icon paints its QIcon at the tray window's size and pixel ratio: for the slot
// the icon was embedded in and the sizes trays resize it to (i3bar's 17 px), the icon holds an
// image drawn for 1x and one drawn for 2x, each the same as drawn for that size directly.
TEST(HiDpiTrayIcon, HoldsImagesDrawnForEachUsualSizeAtOneAndTwoTimesThePixels) {
    test::qtApp();
    QtMenu menu;
    XEmbedTrayIcon item(menu);
    const TextStyle style = titleStyle(DisplayState::Low);
    item.setTitle("3,1↘", style);
    const QIcon icon = item.tray().icon();
    for (const QSize slot : {QSize(22, 22), QSize(17, 17), QSize(16, 16), QSize(24, 24)}) {
        for (double dpr : {1.0, 2.0}) {
            SCOPED_TRACE(std::to_string(slot.width()) + " px at " + std::to_string(dpr));
            const QPixmap pixmap = icon.pixmap(slot, dpr);
            ASSERT_EQ(pixmap.size(), slot * dpr);
            EXPECT_EQ(pixmap.devicePixelRatio(), dpr);
            const QImage expected =
                StatusIconImage::render("3,1↘", style, slot, dpr).convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), expected);
        }
    }
}

}  // namespace
}  // namespace glucolamp
