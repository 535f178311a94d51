#include <gtest/gtest.h>

#include <QTextDocument>
#include <QToolTip>

#include "desktop/LiteralToolTip.h"
#include "desktop/QtTestApp.h"
#include "desktop/StatusIconImage.h"

namespace glucolamp {
namespace {

struct ShownCase {
    const char* title;
    QSize slot;
    const char* shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.title << " in " << c.slot.width() << "x" << c.slot.height();
}

std::string caseName(const ::testing::TestParamInfo<ShownCase>& info) {
    static const char* const names[] = {"value", "value_with_age", "negative", "dash", "no_arrow", "wide_slot"};
    return names[info.index];
}

class ShownText : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownText, ASquareSlotShowsTheValueAWideOneTheWholeTitle) {
    test::qtApp();
    EXPECT_EQ(StatusIconImage::shownText(GetParam().title, GetParam().slot), QString(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownText,
                         ::testing::Values(ShownCase{"5,4→", {22, 22}, "5,4"}, ShownCase{"12,0↗·12м", {24, 24}, "12,0"},
                                           ShownCase{"-0,0↘", {22, 22}, "-0,0"}, ShownCase{"—", {22, 22}, "—"},
                                           ShownCase{"5,4", {22, 22}, "5,4"},
                                           ShownCase{"12,0↗·12м", {64, 24}, "12,0↗·12м"}),
                         caseName);

// Qt's tooltips take text that looks like markup as rich text; a status text must show as is.
TEST(LiteralToolTip, TooltipsShowTheirTextLiterally) {
    test::qtApp();
    for (const std::string text : {"Glucolamp: сервер ответил 500", "<b>5,4</b> & <i>падает</i>", "a < b > c",
                                   "Нет связи с сервером 3 мин. Последнее: норма"}) {
        const QString tip = literalToolTip(text);
        EXPECT_TRUE(Qt::mightBeRichText(tip)) << "plain-looking tooltips would be guessed again by Qt";
        QTextDocument doc;
        doc.setHtml(tip);
        EXPECT_EQ(doc.toPlainText().toStdString(), text);
    }
}

// On i3 (Qt's own tray icon) the tooltip is Qt's: a status text that fits on the screen stays on
// one line rather than a narrow block of two.
TEST(LiteralToolTip, ATooltipThatFitsOnTheScreenKeepsOneLine) {
    test::qtApp();
    const QString tip = literalToolTip("Нет связи с сервером 12 мин. Последнее: сахар в норме, стабильно");
    QToolTip::showText(QPoint(100, 100), tip);
    QWidget* label = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) label = w;
        return label != nullptr;
    }));
    const QFontMetrics metrics(QToolTip::font());
    EXPECT_LT(label->height(), 2 * metrics.lineSpacing()) << "one line";
    QToolTip::hideText();
}

struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    double brightest = 0;
};

// Where pixels lighter than the plate lie.
Ink textInk(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() < 200 || c.lightnessF() < 0.35) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.brightest = std::max(ink.brightest, double(c.lightnessF()));
        }
    return ink;
}

// At every size a tray uses (i3bar's 17 px included), on 1x and 2x screens: the value fits its
// plate, stands out from it, and is tall (a value that fits only by shrinking is unreadable).
TEST(StatusIconImageTest, TheValueFitsTheSlotTallAndStandsOutFromItsPlate) {
    test::qtApp();
    const TextStyle style{Font{Font::Family::MonospacedDigits, 13, Font::Weight::Medium},
                          Color::named(Color::Name::Text)};
    for (const char* title : {"5,4→", "11,5↗", "18,8↑↑", "-0,0↘", "—"}) {
        for (int size : {16, 17, 22, 32}) {
            for (double dpr : {1.0, 2.0}) {
                SCOPED_TRACE(std::string(title) + " in " + std::to_string(size) + " px at " + std::to_string(dpr));
                const QImage image = StatusIconImage::render(title, style, QSize(size, size), dpr);
                EXPECT_EQ(image.size(), QSize(size, size) * dpr);
                EXPECT_EQ(image.devicePixelRatio(), dpr);
                const Ink ink = textInk(image);
                ASSERT_GE(ink.right, 0) << "no text drawn";
                EXPECT_GT(ink.left, 0);
                EXPECT_LT(ink.right, image.width() - 1);
                EXPECT_GT(ink.top, 0);
                EXPECT_LT(ink.bottom, image.height() - 1);
                EXPECT_GT(ink.brightest, 0.8);
                if (std::string(title) != "—") {
                    EXPECT_GE(ink.bottom - ink.top + 1, 0.6 * image.height());
                }
            }
        }
    }
    QImage shot = StatusIconImage::render("18,8↑", style, QSize(24, 24), 1).scaled(96, 96);
    shot.save(QString::fromStdString(test::artifactsDir() + "/status-icon.png"));
}

}  // namespace
}  // namespace glucolamp
