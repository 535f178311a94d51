/*
 * Paints text and rectangles through QtCanvas into small in-memory images and reads the pixels
 * back, then checks text widths and the colours that named roles give. Where pixels are examined,
 * the painter and canvas live in an inner block, so painting has ended before the image is read.
 * Expected positions come from the metrics of the same Qt font, not from fixed numbers, which lets
 * the checks hold for whichever font is installed.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyle>

#include "desktop/QtCanvas.h"
#include "desktop/QtColors.h"
#include "desktop/QtFonts.h"
#include "desktop/QtTestApp.h"

namespace glucolamp {
namespace {

struct Ink {
    // -1 means no ink was found, so a blank image leaves all four at -1. The edges are inclusive
    // pixel indices.
    int top = -1, bottom = -1, left = -1, right = -1;
};

// The box of the pixels that are not white.
Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Faint antialiased edge pixels, lighter than 200 of 255, count as background and
            // don't widen the box.
            if (QColor(image.pixel(x, y)).lightness() > 200) continue;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
            // Without the test for a negative value, min would keep the initial -1 for good.
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    return ink;
}

class QtCanvasTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }
    QPalette palette = QApplication::palette();
};

TEST_F(QtCanvasTest, TextHangsFromItsTopLeftCorner) {
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const TextStyle style{Font{Font::Family::System, 20, Font::Weight::Regular}, Color::srgb(0, 0, 0)};
    {
        QPainter painter(&image);
        QtCanvas canvas(painter, palette);
        // Two capitals with nothing above the cap height or below the baseline, so the ink box can
        // be compared with the metrics directly.
        canvas.drawText("НЕ", Point{10, 20}, style);
    }
    const QFontMetricsF metrics(qtFont(style.font));
    const Ink ink = inkOf(image);
    // Capitals start one ascent minus the cap height below the point and end on the baseline.
    EXPECT_NEAR(ink.top, 20 + metrics.ascent() - metrics.capHeight(), 1.5);
    // The last ink row is an index and the baseline is an edge: ink that ends in row 29 ends at y
    // = 30, hence the + 1.
    EXPECT_NEAR(ink.bottom + 1, 20 + metrics.ascent(), 1.5);
    EXPECT_NEAR(ink.left, 10, 3);
}

TEST_F(QtCanvasTest, WidthsFollowTheFontAndDigitsShareOneAdvance) {
    // The pixels are never looked at here; the painter just needs a device to measure on.
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    QtCanvas canvas(painter, palette);
    for (Font::Weight weight :
         {Font::Weight::Regular, Font::Weight::Medium, Font::Weight::Semibold, Font::Weight::Bold}) {
        const TextStyle digits{Font{Font::Family::MonospacedDigits, 13, weight}, {}};
        // The two strings differ in their digits alone, and in a proportional font a "1" is often
        // narrower than an "8".
        EXPECT_DOUBLE_EQ(canvas.textWidth("11,1", digits), canvas.textWidth("88,8", digits));
    }
    const TextStyle regular{Font{Font::Family::System, 10, Font::Weight::Regular}, {}};
    const TextStyle bold{Font{Font::Family::System, 10, Font::Weight::Bold}, {}};
    const TextStyle bigger{Font{Font::Family::System, 12, Font::Weight::Regular}, {}};
    EXPECT_GT(canvas.textWidth("Сахар за 6 ч", bold), canvas.textWidth("Сахар за 6 ч", regular));
    EXPECT_GT(canvas.textWidth("Сахар за 6 ч", bigger), canvas.textWidth("Сахар за 6 ч", regular));
    EXPECT_EQ(canvas.textWidth("", regular), 0);
}

TEST_F(QtCanvasTest, FillsUseTheirColourAndAlpha) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter, palette);
        canvas.fillRect(Rect{0, 0, 20, 20}, Color::srgb(0.97, 0.44, 0.44, 1));
        canvas.fillRect(Rect{20, 0, 20, 20}, Color::srgb(0, 0, 0, 0.5));
    }
    EXPECT_EQ(QColor(image.pixel(10, 10)).rgb(), QColor::fromRgbF(0.97f, 0.44f, 0.44f).rgb());
    // Half-transparent black over white leaves 255 * 0.5 = 127.5 in each channel.
    EXPECT_NEAR(QColor(image.pixel(30, 10)).red(), 128, 2);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& c) {
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// The named colours keep their roles on a light and on a dark palette.
TEST_F(QtCanvasTest, NamedColoursReadOnLightAndDarkPalettes) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Highlight, QColor(60, 120, 220));
    for (const QPalette& p : {QApplication::style()->standardPalette(), dark}) {
        const QColor window = p.color(QPalette::Window);
        const auto named = [&](Color::Name n, double alpha = 1) { return qtColor(Color::named(n, alpha), p); };
        // The dark window has a luminance of about 0.158, so text on it needs more than 0.658 to
        // pass.
        EXPECT_GT(std::abs(luminance(named(Color::Name::Text)) - luminance(window)), 0.5);
        EXPECT_EQ(named(Color::Name::Text).alphaF(), 1);
        EXPECT_GT(named(Color::Name::SecondaryText).alphaF(), 0.4);
        EXPECT_LT(named(Color::Name::SecondaryText).alphaF(), 0.8);
        EXPECT_LT(named(Color::Name::GridLine).alphaF(), 0.3);
        EXPECT_LT(named(Color::Name::Button).alphaF(), 0.3);
        for (Color::Name warm : {Color::Name::Low, Color::Name::High}) {
            const QColor c = named(warm);
            EXPECT_GT(c.redF(), c.greenF());
            EXPECT_GT(c.redF(), c.blueF());
        }
        // More green moves the high colour from red towards orange, which keeps the two warnings
        // apart.
        EXPECT_GT(named(Color::Name::High).greenF(), named(Color::Name::Low).greenF());
        // rgb() reports an opaque colour whatever the alpha, so the alpha gets its own check
        // below.
        EXPECT_EQ(named(Color::Name::SelectedButton).rgb(), p.color(QPalette::Highlight).rgb());
        EXPECT_NEAR(named(Color::Name::SelectedButton, 0.35).alphaF(), 0.35, 0.01);
        EXPECT_EQ(named(Color::Name::TextOnPlate), QColor(Qt::white));
    }
}

}  // namespace
}  // namespace glucolamp
