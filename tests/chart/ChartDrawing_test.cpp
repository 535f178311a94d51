/*
 * Paints the history chart onto a recording canvas and checks the recorded operations: bands,
 * grid, hour labels, curve, title, buttons and message. Chart holds the settings and points,
 * ChartPainter reads them at draw time, and the calendar turns instants into local hours. Most
 * expected positions follow from one plot rectangle, 34 to 366 across and 30 to 168 down, with
 * time mapped to x and the value to y. The fixture tells operations apart by kind, position or
 * line width, so a change to those figures in the painter also affects its helpers. The canvas
 * accumulates operations and has to be cleared between draws.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/ChartPainter.h"
#include "fake/FakeCalendar.h"
#include "fake/FakeCanvas.h"

namespace glucolamp {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Op = fake::FakeCanvas::Op;

constexpr double kOffset = 3 * 3600;       // the user's zone: UTC+3, no daylight saving
constexpr Time kMidnightUtc = 1710460800;  // 2024-03-15 00:00 UTC

// A wall-clock time of 2024-03-15 in the user's zone.
Time local(int hour, int minute, int second = 0) {
    // Subtracting the offset gives the UTC instant: 14:37 local is 11:37 UTC.
    return kMidnightUtc + hour * 3600 + minute * 60 + second - kOffset;
}

// Opaque base colours: the curve uses them as they are, the bands with a lower alpha.
const Color kGreen = Color::srgb(0.29, 0.87, 0.5);
const Color kAmber = Color::srgb(0.98, 0.75, 0.14);
const Color kRed = Color::srgb(0.97, 0.44, 0.44);
const TextStyle kSmall{Font{Font::Family::System, 10, Font::Weight::Regular}, Color::named(Color::Name::SecondaryText)};

void expectRectNear(const Rect& actual, const Rect& expected) {
    // Positions come out of divisions and multiplications, so they are compared with a tiny
    // tolerance instead of exactly.
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

class ChartDrawing : public ::testing::Test {
protected:
    // Clears the canvas after setting the points, so only this draw is recorded. An empty optional
    // stands for no list at all, which differs from a list without points. Thresholds, range and
    // maximum must be set on the chart beforehand.
    void drawAt(Time now, std::optional<std::vector<HistoryPoint>> points) {
        chart.setPoints(std::move(points));
        canvas.ops.clear();
        painter.draw(canvas, now, calendar);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& op : canvas.of(Op::Kind::Text)) out.push_back(op.text);
        return out;
    }
    // Grid labels end 4 pt left of the plot.
    std::vector<std::string> gridLabels() const {
        // Grid labels are right-aligned, so they are recognised by their right edge at 34 - 4 =
        // 30, whatever their width.
        std::vector<std::string> out;
        for (const auto& op : canvas.of(Op::Kind::Text))
            if (std::abs(op.from.x + fake::FakeCanvas::widthOf(op.text, 10) - 30) < 1e-9) out.push_back(op.text);
        return out;
    }
    // Hour labels hang 4 pt under the plot.
    std::vector<Op> hourLabels() const {
        // The plot ends at 168, and 168 + 4 = 172 picks out the hour labels.
        std::vector<Op> out;
        for (const auto& op : canvas.of(Op::Kind::Text))
            if (op.from.y == 172) out.push_back(op);
        return out;
    }
    std::vector<Op> segments() const {
        std::vector<Op> out;
        for (const auto& op : canvas.of(Op::Kind::StrokeLine))
            if (op.width == 2) out.push_back(op);
        return out;
    }

    // Declared before the painter, which is built from it; members are initialised in this order.
    // The painter sees changes made to the chart later.
    Chart chart;
    ChartPainter painter{chart};
    fake::FakeCanvas canvas;
    fake::FakeCalendar calendar{kOffset};
};

TEST(ChartRedraw, HoursAndPointsAskForRedrawOnEveryAssignmentTheRestDoNot) {
    Chart chart;
    int redraws = 0;
    chart.onRedraw = [&] { ++redraws; };
    // Six hours is already the default, so this assignment changes nothing and still has to ask
    // for a redraw.
    chart.setHours(6);  // an equal value counts too
    chart.setPoints(std::nullopt);
    EXPECT_EQ(redraws, 2);
    chart.setLow(4);
    chart.setHigh(9);
    chart.setDayMax(15);
    chart.setMessage("x");
    // Thresholds, maximum and message are stored silently. To make them visible, set them before
    // the hours or points, whose assignment asks for the redraw.
    EXPECT_EQ(redraws, 2);
}

TEST_F(ChartDrawing, WithoutPointsOnlyTitleButtonsAndMessageAreDrawn) {
    for (const auto& points :
         {std::optional<std::vector<HistoryPoint>>{}, std::optional{std::vector<HistoryPoint>{}}}) {
        SCOPED_TRACE(points ? "empty" : "none");
        drawAt(local(14, 37), points);
        // One title, four buttons of a rounded rectangle and a text each, and one message: ten
        // operations, with no bands, grid or curve.
        ASSERT_EQ(canvas.ops.size(), 1u + 4 * 2 + 1);
        EXPECT_EQ(canvas.of(Op::Kind::FillRoundedRect).size(), 4u);
        const Op& message = canvas.ops.back();
        EXPECT_EQ(message.kind, Op::Kind::Text);
        EXPECT_EQ(message.text, "Загружаю…");
        // The message starts at the plot's left edge, 34, a little above the plot's middle at 99.
        EXPECT_EQ(message.from, (Point{34, 93}));
        EXPECT_EQ(message.style, kSmall);
    }
}

TEST_F(ChartDrawing, BandsFillThePlotRectangleBetweenTheThresholds) {
    drawAt(local(14, 37), std::vector<HistoryPoint>{{local(14, 30), 7}});
    // Bands are recorded from the bottom up: low, in range, high. With no day maximum set the top
    // is 12, so 3.9 lies at 168 - 1.9 / 10 * 138 = 141.78.
    const auto bands = canvas.of(Op::Kind::FillRect);
    ASSERT_EQ(bands.size(), 3u);
    // Plot (34, 30, 332, 138); scale 2 to 12; y(3.9) = 141.78, y(10) = 57.6.
    expectRectNear(bands[0].rect, Rect{34, 141.78, 332, 168 - 141.78});
    expectRectNear(bands[1].rect, Rect{34, 57.6, 332, 141.78 - 57.6});
    expectRectNear(bands[2].rect, Rect{34, 30, 332, 57.6 - 30});
    EXPECT_EQ(bands[0].color, kRed.withAlpha(0.12));
    EXPECT_EQ(bands[1].color, kGreen.withAlpha(0.1));
    EXPECT_EQ(bands[2].color, kAmber.withAlpha(0.08));
}

TEST_F(ChartDrawing, TitleInBoldAtTheTopLeft) {
    drawAt(local(14, 37), std::nullopt);
    // The title comes first and does not depend on points, so it is drawn even with none.
    const Op& title = canvas.ops.front();
    EXPECT_EQ(title.text, "Сахар за 6 ч");
    EXPECT_EQ(title.from, (Point{14, 6}));
    EXPECT_EQ(title.style,
              (TextStyle{Font{Font::Family::System, 12, Font::Weight::Bold}, Color::named(Color::Name::Text)}));
}

struct GridCase {
    double dayMax;
    std::vector<std::string> labels;
};

void PrintTo(const GridCase& c, std::ostream* out) {
    *out << "dayMax " << c.dayMax;
}

class ValueGrid : public ChartDrawing, public ::testing::WithParamInterface<GridCase> {};

TEST_P(ValueGrid, StepAndValuesFollowTheScale) {
    chart.setDayMax(GetParam().dayMax);
    drawAt(local(14, 37), std::vector<HistoryPoint>{{local(14, 30), 7}});
    EXPECT_THAT(gridLabels(), ElementsAreArray(GetParam().labels));
    const auto lines = canvas.of(Op::Kind::StrokeLine);
    // One line per label, and nothing else stroked: this is what makes lines[0] the line of the
    // first label.
    ASSERT_EQ(lines.size(), GetParam().labels.size());  // the one-point curve draws no line
    const double top = std::max(GetParam().dayMax, 12.0);
    const double first = std::stod(GetParam().labels.front());
    // The scale runs from 2 at y 168 to the top at y 30. For a maximum of 16.4 the first label is
    // 4, so y is 168 - 2 / 14.4 * 138, about 148.83; where the first label is 2 the line lies on
    // the bottom edge.
    const double y = 168 - (first - 2) / (top - 2) * 138;
    EXPECT_NEAR(lines[0].from.x, 34, 1e-9);
    EXPECT_NEAR(lines[0].to.x, 366, 1e-9);
    EXPECT_NEAR(lines[0].from.y, y, 1e-9);
    EXPECT_NEAR(lines[0].to.y, y, 1e-9);
    EXPECT_EQ(lines[0].color, Color::named(Color::Name::GridLine));
    EXPECT_EQ(lines[0].width, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Chart, ValueGrid,
                         ::testing::Values(GridCase{9, {"2", "4", "6", "8", "10", "12"}},
                                           GridCase{16, {"2", "4", "6", "8", "10", "12", "14", "16"}},
                                           GridCase{16.4, {"4", "8", "12", "16"}}));

// The day's maximum comes from the current reading (today), while a 24 h window still holds
// yesterday's higher peak: the scale reaches that point, so the line stays inside the plot
// instead of crossing the title; the grid follows the same rule on the larger top.
TEST_F(ChartDrawing, TheScaleReachesTheHighestPointInTheWindow) {
    const Time now = local(14, 37);
    chart.setHours(24);
    chart.setDayMax(12.6);
    // Two pairs five minutes apart with many hours between them give two curve pieces, and the
    // first starts at the peak of 15.3. That exceeds the day's 12.6 and becomes the top of the
    // scale.
    drawAt(now, std::vector<HistoryPoint>{
                    {now - 20 * 3600, 15.3}, {now - 20 * 3600 + 300, 14}, {now - 600, 7}, {now - 300, 12.6}});
    for (const auto& line : segments()) {
        for (const double y : {line.from.y, line.to.y}) {
            EXPECT_GE(y, 30 - 1e-9) << "above the plot";
            EXPECT_LE(y, 168 + 1e-9) << "below the plot";
        }
    }
    const auto lines = segments();
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR(lines[0].from.y, 30, 1e-9) << "the highest point at the top edge";
    EXPECT_THAT(gridLabels(), ElementsAre("2", "4", "6", "8", "10", "12", "14")) << "span 13.3: step 2";

    // A point older than the window is not shown in it and does not raise the scale.
    drawAt(now, std::vector<HistoryPoint>{{now - 25 * 3600, 19}, {now - 300, 7}});
    // With 19 counted the labels would run past 12. The point is 25 hours old in a 24-hour window,
    // so the top is the day's 12.6 and the last even value below it is 12.
    EXPECT_THAT(gridLabels(), ElementsAre("2", "4", "6", "8", "10", "12"));
}

TEST_F(ChartDrawing, AnInfiniteDayMaximumFallsBackToTheFixedScale) {
    // An infinite top would flatten every finite value onto the bottom edge and leave the grid
    // with no last line, so the fixed top of 12 is used instead.
    chart.setDayMax(INFINITY);
    drawAt(local(14, 37), std::vector<HistoryPoint>{{local(14, 30), 7}});
    EXPECT_THAT(gridLabels(), ElementsAre("2", "4", "6", "8", "10", "12"));
}

struct HourCase {
    // Window length in hours, the right-hand end of the window, and the labels expected from left
    // to right.
    std::int64_t hours;
    Time now;
    std::vector<std::string> labels;
};

void PrintTo(const HourCase& c, std::ostream* out) {
    *out << c.hours << " h at " << std::fixed << c.now;
}

class HourLabels : public ChartDrawing, public ::testing::WithParamInterface<HourCase> {};

TEST_P(HourLabels, MaskedByRangeAfterTheFirstFullHour) {
    chart.setHours(GetParam().hours);
    // One point is needed, because without any the chart draws its message and no hour labels.
    drawAt(GetParam().now, std::vector<HistoryPoint>{{GetParam().now, 7}});
    std::vector<std::string> labels;
    for (const auto& op : hourLabels()) labels.push_back(op.text);
    EXPECT_THAT(labels, ElementsAreArray(GetParam().labels));
}

// At 14:37 a 6-hour window opens at 08:37; its first full hour, 09:00, stays bare and labels start
// at 10:00. Over 12 hours only even hours are named, over 24 only multiples of four. At 14:00
// sharp a 3-hour window opens on the full hour 11:00, so labels start at 12:00, and the hour equal
// to now gets none.
INSTANTIATE_TEST_SUITE_P(
    Chart, HourLabels,
    ::testing::Values(HourCase{6, local(14, 37), {"10:00", "11:00", "12:00", "13:00", "14:00"}},
                      HourCase{12, local(14, 37), {"04:00", "06:00", "08:00", "10:00", "12:00", "14:00"}},
                      HourCase{24, local(14, 37), {"16:00", "20:00", "00:00", "04:00", "08:00", "12:00"}},
                      HourCase{3, local(14, 0, 0), {"12:00", "13:00"}}));

TEST_F(ChartDrawing, HourLabelsAreCentredUnderTheirTime) {
    drawAt(local(14, 37), std::vector<HistoryPoint>{{local(14, 30), 7}});
    const auto labels = hourLabels();
    ASSERT_FALSE(labels.empty());
    // 10:00 is 83 minutes after start (08:37) of a 360-minute window; the label is 30 pt wide.
    EXPECT_NEAR(labels[0].from.x, 34 + 83.0 / 360 * 332 - 15, 1e-9);
    EXPECT_EQ(labels[0].style, kSmall);
}

// Every text's box (its measured width, the font size's line height) lies inside the chart, at
// the menu's usual width and at the sizes a short or a wide menu gives it, for every range and
// minute past the hour: the hour just before now is not cut by the chart's right edge.
TEST(ChartFit, EveryLabelLiesInsideTheChartAtEverySize) {
    fake::FakeCalendar calendar{kOffset};
    for (const Size size : {Size{380, 190}, Size{330, 130}, Size{600, 190}}) {
        for (const std::int64_t hours : Chart::kRanges) {
            for (int minute = 0; minute < 60; minute += 1) {
                Chart chart;
                chart.setHours(hours);
                // The extra 30 seconds put 11:00 before now even at minute 0, where its label
                // falls almost on the plot's right edge.
                const Time now = local(11, minute, 30);
                chart.setPoints(std::vector<HistoryPoint>{{now - 600, 5}, {now, 6}});
                fake::FakeCanvas canvas;
                // The size is passed explicitly here; the other draws leave it out and get the
                // default.
                ChartPainter(chart).draw(canvas, now, calendar, size);
                for (const auto& op : canvas.of(Op::Kind::Text)) {
                    // A text is placed by its top left corner, so its box extends right by the
                    // measured width and down by the line height.
                    const double w = fake::FakeCanvas::widthOf(op.text, op.style.font.size);
                    const double h = op.style.font.size * 1.3;
                    EXPECT_GE(op.from.x, 0) << op.text << " at :" << minute << ", " << hours << " h";
                    EXPECT_LE(op.from.x + w, size.width)
                        << op.text << " at :" << minute << ", " << hours << " h, " << size.width << " wide";
                    EXPECT_GE(op.from.y, 0) << op.text;
                    EXPECT_LE(op.from.y + h, size.height) << op.text << ", " << size.height << " high";
                }
            }
        }
    }
}

TEST(ChartFit, AtElevenOhOneTheLastHourLabelKeepsItsLastDigit) {
    fake::FakeCalendar calendar{kOffset};
    Chart chart;
    const Time now = local(11, 1);
    chart.setPoints(std::vector<HistoryPoint>{{now, 6}});
    fake::FakeCanvas canvas;
    ChartPainter(chart).draw(canvas, now, calendar);
    const auto texts = canvas.of(Op::Kind::Text);
    const auto last = std::find_if(texts.begin(), texts.end(), [](const Op& op) { return op.text == "11:00"; });
    // Guards the dereference below and also states a rule: the label has to be shifted left, not
    // left out.
    ASSERT_NE(last, texts.end());
    // Centred under 11:00 it would end at 366 - 332/360 + 15 = 380.1, past the edge.
    EXPECT_LE(last->from.x + fake::FakeCanvas::widthOf("11:00", 10), 378);
}

// A zone that moves its clocks from UTC+1 to UTC+2 at an instant, as on a spring-forward day.
class SpringForwardCalendar : public Calendar {
public:
    explicit SpringForwardCalendar(Time change) : change_(change) {}
    // Each call first picks the zone valid at that instant and then lets it answer, so one draw
    // can mix both offsets.
    int hour(Time t) const override { return zone(t).hour(t); }
    Time withMinuteZero(Time t) const override { return zone(t).withMinuteZero(t); }
    std::string formatHourMinute(Time t) const override { return zone(t).formatHourMinute(t); }

private:
    // The instant of the change already belongs to the new offset: 01:00 UTC reads 03:00, and one
    // second earlier reads 01:59.
    const fake::FakeCalendar& zone(Time t) const { return t < change_ ? before_ : after_; }
    Time change_;
    fake::FakeCalendar before_{3600};
    fake::FakeCalendar after_{7200};
};

TEST_F(ChartDrawing, HourLabelsStepByRealHoursAcrossAClockChange) {
    // 2024-03-31: at 01:00 UTC the local clock jumps from 02:00 to 03:00.
    const Time change = 1711846800;
    SpringForwardCalendar zone(change);
    chart.setHours(6);
    // That is 04:10 UTC, read with the new offset of two hours; six real hours earlier is 22:10
    // UTC, read with the old one as 23:10.
    const Time now = change + 3 * 3600 + 10 * 60;  // 06:10 local
    chart.setPoints(std::vector<HistoryPoint>{{now, 7}});
    // Drawn directly because drawAt would use the fixture's fixed-offset calendar.
    painter.draw(canvas, now, zone);
    std::vector<std::string> labels;
    for (const auto& op : hourLabels()) labels.push_back(op.text);
    // start 23:10 local, t0 00:00; every real hour once, 02:00 never existed.
    EXPECT_THAT(labels, ElementsAre("01:00", "03:00", "04:00", "05:00", "06:00"));
}

struct SegmentCase {
    // Values at the two ends of one curve piece; neither end decides the colour alone.
    double first, second;
    Color color;
};

void PrintTo(const SegmentCase& c, std::ostream* out) {
    *out << c.first << " to " << c.second;
}

class SegmentColour : public ChartDrawing, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(SegmentColour, FollowsTheMeanOfBothEnds) {
    // Five minutes apart, so the two points are joined and exactly one piece is drawn.
    drawAt(local(14, 37),
           std::vector<HistoryPoint>{{local(14, 0), GetParam().first}, {local(14, 5), GetParam().second}});
    const auto lines = segments();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].color, GetParam().color);
    EXPECT_EQ(lines[0].cap, LineCap::Round);
}

// Both thresholds belong to the green range, here the defaults 3.9 and 10. The rows with equal
// ends have a mean of exactly the threshold, so they fail if a comparison becomes strict.
INSTANTIATE_TEST_SUITE_P(Chart, SegmentColour,
                         ::testing::Values(SegmentCase{3.5, 4.5, kGreen},     // mean 4.0, one end below low
                                           SegmentCase{3.5, 4.2, kRed},       // mean 3.85
                                           SegmentCase{3.9, 3.9, kGreen},     // equal to low
                                           SegmentCase{10, 10, kGreen},       // equal to high
                                           SegmentCase{9.9, 10.3, kAmber}));  // mean 10.1

struct GapCase {
    double seconds;
    std::size_t segments;
};

void PrintTo(const GapCase& c, std::ostream* out) {
    *out << c.seconds << " s apart";
}

class CurveGap : public ChartDrawing, public ::testing::WithParamInterface<GapCase> {};

TEST_P(CurveGap, OverTwentyMinutesBreaksTheLine) {
    const Time t = local(13, 0);
    drawAt(local(14, 37), std::vector<HistoryPoint>{{t, 6}, {t + GetParam().seconds, 7}});
    // The break removes only the connecting piece; both points remain in the list, and the later
    // one still gets its circle.
    EXPECT_EQ(segments().size(), GetParam().segments);
    EXPECT_EQ(canvas.of(Op::Kind::FillOval).size(), 1u);  // the latest point keeps its mark
}

// Exactly 1200 seconds, twenty minutes, still joins the points; one second more does not.
INSTANTIATE_TEST_SUITE_P(Chart, CurveGap, ::testing::Values(GapCase{1200, 1}, GapCase{1201, 0}));

TEST_F(ChartDrawing, OnePointIsOnlyACircleInTheColourOfItsValue) {
    const Time now = local(14, 37);
    drawAt(now, std::vector<HistoryPoint>{{now, 12}});
    EXPECT_TRUE(segments().empty());
    const auto ovals = canvas.of(Op::Kind::FillOval);
    ASSERT_EQ(ovals.size(), 1u);
    // The circle is 8 across and centred on the point, hence 4 off each coordinate. With the top
    // at 12, the value 12 lies at y 30.
    expectRectNear(ovals[0].rect, Rect{366 - 4, 30 - 4, 8, 8});  // now at the right edge, 12 at the top
    EXPECT_EQ(ovals[0].color, kAmber);
}

TEST_F(ChartDrawing, SegmentsJoinNeighboursInListOrder) {
    const Time now = local(14, 37);
    // Deliberately out of time order: the painter does not sort, so whoever supplies the points
    // must. A step back in time is not a gap, and the 1200 seconds of the second step are just
    // short enough to be joined.
    drawAt(now, std::vector<HistoryPoint>{{now - 600, 7}, {now - 1200, 7}, {now, 7}});
    const auto lines = segments();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(lines[0].from.x, lines[0].to.x);  // drawn backwards, as received
    EXPECT_LT(lines[1].from.x, lines[1].to.x);
}

TEST_F(ChartDrawing, NothingIsClippedToThePlot) {
    const Time now = local(14, 37);
    // The points are almost seven hours apart, so no line joins them. The value 1.5 is below the
    // scale's lower end of 2, which puts its circle at 168 + 6.9 = 174.9.
    drawAt(now, std::vector<HistoryPoint>{{now - 7 * 3600, 7}, {now - 5 * 60, 1.5}});
    const auto ovals = canvas.of(Op::Kind::FillOval);
    ASSERT_EQ(ovals.size(), 1u);
    EXPECT_NEAR(ovals[0].rect.midY(), 168 + 0.5 / 10 * 138, 1e-9);  // under the plot's bottom edge
    EXPECT_EQ(ovals[0].color, kRed);

    // Both points lie before the 6-hour window but only five minutes apart. The first is one hour
    // too old, so its x is 34 - 60 / 360 * 332, about -21.3, and the piece is drawn all the same.
    chart.setPoints(std::vector<HistoryPoint>{{now - 7 * 3600, 7}, {now - 7 * 3600 + 300, 7}});
    // Without this the operations of the first draw would still be on the canvas and be examined
    // together with the new ones.
    canvas.ops.clear();
    painter.draw(canvas, now, calendar);
    const auto lines = segments();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].from.x, 34);  // older than the window: left of the plot
}

}  // namespace
}  // namespace glucolamp
