/*
 * Checks the chart's range buttons from layout to click, using a recording canvas and a fake
 * calendar. A draw leaves its operations in the canvas and makes the buttons available for hit
 * testing; a simulated release asks the painter which range lies under the point and hands it to
 * the chart. The chart then reports through its callbacks, which the fixture counts and collects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "chart/Chart.h"
#include "chart/ChartPainter.h"
#include "fake/FakeCalendar.h"
#include "fake/FakeCanvas.h"

namespace glucolamp {
namespace {

using ::testing::ElementsAre;
using Op = fake::FakeCanvas::Op;

constexpr Time kNow = 1710502620;

// With 10-pt text 6 pt per character: "24 ч" and "12 ч" are 24 wide, "6 ч" and "3 ч" 18.
const Rect k24{330, 5, 36, 17};
// A button is its label plus 6 pt on both sides: 24 + 12 = 36, or 18 + 12 = 30. Neighbours are 4
// pt apart: this one ends at 290 + 36 = 326 and the next starts at 330.
const Rect k12{290, 5, 36, 17};
const Rect k6{256, 5, 30, 17};
const Rect k3{222, 5, 30, 17};

class RangeButtons : public ::testing::Test {
protected:
    RangeButtons() {
        chart.onRedraw = [this] { ++redraws; };
        chart.onRange = [this](std::int64_t h) { ranges.push_back(h); };
        // One point makes `chart.points()` hold a value, so a test can see that a new range drops
        // it.
        chart.setPoints(std::vector<HistoryPoint>{{kNow, 7}});
        // Discards what the setup itself may have counted, so tests see only the redraws they
        // cause.
        redraws = 0;
    }
    void draw() {
        // Indices into `ops` then refer to the latest draw alone.
        canvas.ops.clear();
        painter.draw(canvas, kNow, calendar);
    }
    // A mouse release, as the front end hands it on: the range of the button under it.
    void release(Point at) {
        if (const auto range = painter.rangeAt(at)) chart.chooseRange(*range);
    }

    // Must stay ahead of `painter`, which is constructed from it; members are initialized in
    // declaration order.
    Chart chart;
    ChartPainter painter{chart};
    fake::FakeCanvas canvas;
    fake::FakeCalendar calendar;
    int redraws = 0;
    std::vector<std::int64_t> ranges;
};

TEST_F(RangeButtons, LaidOutFromTheRightWithTheSelectedOneTinted) {
    draw();
    const auto fills = canvas.of(Op::Kind::FillRoundedRect);
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_EQ(fills[0].rect, k24);
    EXPECT_EQ(fills[1].rect, k12);
    EXPECT_EQ(fills[2].rect, k6);
    EXPECT_EQ(fills[3].rect, k3);
    const Color other = Color::named(Color::Name::Button);
    EXPECT_EQ(fills[0].color, other);
    EXPECT_EQ(fills[1].color, other);
    EXPECT_EQ(fills[2].color, Color::named(Color::Name::SelectedButton, 0.35));
    EXPECT_EQ(fills[3].color, other);
    EXPECT_EQ(fills[0].radiusX, 5);
    EXPECT_EQ(fills[0].radiusY, 5);

    // Each label follows its button, 6 pt in and 2 pt down.
    ASSERT_EQ(canvas.ops[2].kind, Op::Kind::Text);
    EXPECT_EQ(canvas.ops[2].text, "24 ч");
    EXPECT_EQ(canvas.ops[2].from, (Point{336, 7}));
    // Operation 0 is the title, then come pairs of fill and label: 1 and 2 for 24 hours, up to 7
    // and 8 for 3 hours.
    EXPECT_EQ(canvas.ops[8].text, "3 ч");
    EXPECT_EQ(canvas.ops[8].from, (Point{228, 7}));
}

struct ClickCase {
    const char* where;
    Point point;
    std::int64_t hours;  // 6 (the selected one) when nothing happens
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.where;
}

// `RangeButtons` is already a test class, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class RangeClick : public RangeButtons, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(RangeClick, HitsOnlyInsideAnotherButton) {
    draw();
    release(GetParam().point);
    EXPECT_EQ(chart.hours(), GetParam().hours);
    if (GetParam().hours == 6) {
        EXPECT_EQ(redraws, 0);
        EXPECT_TRUE(ranges.empty());
        EXPECT_TRUE(chart.points());
    } else {
        // One change of range asks for exactly two redraws but reports the range once.
        EXPECT_EQ(redraws, 2);
        EXPECT_THAT(ranges, ElementsAre(GetParam().hours));
        EXPECT_FALSE(chart.points());
    }
}

// The left and top edges belong to a button, the right and bottom ones don't: 222 + 30 = 252 and 5
// + 17 = 22 both miss, while 365.9 is still inside 366. The gap case, 254, lies between 252 and
// 256.
INSTANTIATE_TEST_SUITE_P(Chart, RangeClick,
                         ::testing::Values(ClickCase{"top-left corner", {222, 5}, 3},
                                           ClickCase{"just inside the far corner", {365.9, 21.9}, 24},
                                           ClickCase{"right edge", {252, 10}, 6},
                                           ClickCase{"bottom edge", {230, 22}, 6}, ClickCase{"gap", {254, 10}, 6},
                                           ClickCase{"selected button", {270, 10}, 6}, ClickCase{"title", {40, 10}, 6},
                                           ClickCase{"plot", {200, 100}, 6}),
                         [](const auto& info) {
                             // GoogleTest allows no spaces or hyphens in test names, so "top-left
                             // corner" becomes "top_left_corner".
                             std::string name = info.param.where;
                             for (char& c : name)
                                 if (c == ' ' || c == '-') c = '_';
                             return name;
                         });

TEST_F(RangeButtons, AfterAClickTheNextDrawShowsTheNewRangeAndTheMessage) {
    chart.setMessage("Нет данных за этот период");
    draw();
    release(Point{230, 10});
    draw();
    EXPECT_EQ(canvas.ops.front().text, "Сахар за 3 ч");
    EXPECT_EQ(canvas.of(Op::Kind::FillRoundedRect)[3].color, Color::named(Color::Name::SelectedButton, 0.35));
    // The message set before the click survives it, and is drawn last now that the points are
    // gone.
    EXPECT_EQ(canvas.ops.back().text, "Нет данных за этот период");
}

TEST_F(RangeButtons, BeforeTheFirstDrawNothingIsHit) {
    release(Point{230, 10});
    EXPECT_EQ(chart.hours(), 6);
    EXPECT_TRUE(ranges.empty());
}

TEST_F(RangeButtons, WithoutACallbackTheRangeStillChanges) {
    chart.onRange = nullptr;
    draw();
    release(Point{340, 10});
    EXPECT_EQ(chart.hours(), 24);
    EXPECT_FALSE(chart.points());
}

// Here the draw runs inside `chooseRange`, while the click is still being handled. The second
// release has no explicit draw before it and must still find its button.
TEST_F(RangeButtons, AFrontEndThatRedrawsAtOnceDoesNotDisturbTheHitTest) {
    chart.onRedraw = [this] { draw(); };
    draw();
    release(Point{340, 10});
    release(Point{230, 10});
    EXPECT_THAT(ranges, ElementsAre(24, 3));
}

}  // namespace
}  // namespace glucolamp
