#include "chart/ChartView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Calendar.h"
#include "platform/Canvas.h"

namespace glucolamp {
namespace {

const TextStyle kTitleStyle{Font{Font::Family::System, 12, Font::Weight::Bold}, Color::named(Color::Name::Text)};
const TextStyle kSmallStyle{Font{Font::Family::System, 10, Font::Weight::Regular},
                            Color::named(Color::Name::SecondaryText)};

const Color kGreen = Color::srgb(0.29, 0.87, 0.5);
const Color kAmber = Color::srgb(0.98, 0.75, 0.14);
const Color kRed = Color::srgb(0.97, 0.44, 0.44);

constexpr double kHour = 3600;
// Neighbours further apart than this are not joined: the sensor had a gap.
constexpr double kMaxJoinedGap = 1200;
// A bound on the value grid, far above any real scale, so that an absurd day maximum cannot keep
// the drawing looping.
constexpr int kMaxGridLines = 1000;
// Room kept between the last hour label and the chart's right edge, for the font's overhang.
constexpr double kHourLabelEdge = 2;

// "%.0f" in the POSIX locale, whatever locale the process has switched to.
std::string wholeNumber(double v) {
    char text[512];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 0);
    if (error != std::errc{}) return {};
    return std::string(text, end);
}

std::string hoursLabel(std::int64_t hours) {
    return std::to_string(hours) + " ч";
}

}  // namespace

// Where values and times land in the plot for one draw.
struct ChartView::Scale {
    Rect plot;
    Time now = 0;
    Time start = 0;
    double top = 12;
    double span = 10;
    double low = 0;
    double high = 0;

    double x(Time t) const { return plot.minX() + (t - start) / (now - start) * plot.width; }
    double y(double v) const { return plot.maxY() - (v - 2) / span * plot.height; }
    Color colorOf(double v) const {
        if (v < low) return kRed;
        if (v > high) return kAmber;
        return kGreen;
    }
};

ChartView::ChartView(Rect frame) : frame_(frame) {}

void ChartView::setSize(Size size) {
    frame_.width = size.width;
    frame_.height = size.height;
}

void ChartView::setHours(std::int64_t hours) {
    hours_ = hours;
    requestRedraw();
}

void ChartView::setPoints(std::optional<std::vector<HistoryPoint>> points) {
    points_ = std::move(points);
    requestRedraw();
}

void ChartView::requestRedraw() {
    if (onRedraw) onRedraw();
}

void ChartView::draw(Canvas& canvas, Time now, const Calendar& calendar) {
    const Rect b = bounds();
    canvas.drawText("Сахар за " + hoursLabel(hours_), Point{14, 6}, kTitleStyle);
    drawButtons(canvas);

    Scale scale;
    scale.plot = Rect{34, 30, b.width - 48, b.height - 52};
    if (!points_ || points_->empty()) {
        canvas.drawText(message_, Point{scale.plot.minX(), scale.plot.midY() - 6}, kSmallStyle);
        return;
    }
    scale.now = now;
    scale.start = now - static_cast<double>(hours_) * kHour;
    // An infinite or NaN maximum would leave no usable scale; the fixed one stands in.
    scale.top = std::isfinite(dayMax_) ? std::max(dayMax_, 12.0) : 12.0;
    // The scale reaches the highest point shown, so that the line never leaves the plot upwards
    // (the day's maximum may come from today while the window still holds yesterday's peak).
    for (const auto& point : *points_)
        if (point.time >= scale.start && point.time <= now && std::isfinite(point.value))
            scale.top = std::max(scale.top, point.value);
    scale.span = scale.top - 2;
    scale.low = low_;
    scale.high = high_;

    drawBands(canvas, scale);
    drawValueGrid(canvas, scale);
    drawHourLabels(canvas, scale, calendar);
    drawCurve(canvas, scale);
}

void ChartView::drawButtons(Canvas& canvas) {
    buttons_.clear();
    double right = bounds().width - 14;
    for (const std::int64_t h : kRanges) {
        const std::string label = hoursLabel(h);
        const double w = canvas.textWidth(label, kSmallStyle);
        const Rect rect{right - w - 12, 5, w + 12, 17};
        const Color fill =
            h == hours_ ? Color::named(Color::Name::SelectedButton, 0.35) : Color::named(Color::Name::Button);
        canvas.fillRoundedRect(rect, 5, 5, fill);
        canvas.drawText(label, Point{rect.minX() + 6, rect.minY() + 2}, kSmallStyle);
        buttons_.emplace_back(rect, h);
        right = rect.minX() - 4;
    }
}

void ChartView::drawBands(Canvas& canvas, const Scale& s) const {
    const Rect& p = s.plot;
    const auto band = [&](double topEdge, double bottomEdge, const Color& color) {
        canvas.fillRect(Rect{p.minX(), topEdge, p.width, bottomEdge - topEdge}, color);
    };
    band(s.y(low_), p.maxY(), kRed.withAlpha(0.12));
    band(s.y(high_), s.y(low_), kGreen.withAlpha(0.1));
    band(p.minY(), s.y(high_), kAmber.withAlpha(0.08));
}

void ChartView::drawValueGrid(Canvas& canvas, const Scale& s) const {
    const double step = s.span > 14 ? 4 : 2;
    const double first = step * std::ceil(2 / step);
    const Color line = Color::named(Color::Name::GridLine);
    for (int i = 0; i < kMaxGridLines; ++i) {
        const double v = first + i * step;
        if (!(v <= s.top)) break;
        const double y = s.y(v);
        canvas.strokeLine(Point{s.plot.minX(), y}, Point{s.plot.maxX(), y}, line, 0.5, LineCap::Butt);
        const std::string label = wholeNumber(v);
        const double w = canvas.textWidth(label, kSmallStyle);
        canvas.drawText(label, Point{s.plot.minX() - w - 4, y - 7}, kSmallStyle);
    }
}

void ChartView::drawHourLabels(Canvas& canvas, const Scale& s, const Calendar& calendar) const {
    // Every hour up to 6 hours, every even hour up to 12, every fourth beyond.
    const int mask = hours_ < 7 ? 0 : hours_ <= 12 ? 1 : 3;
    // The full hour right after start would sit on the plot's left edge: it gets no label.
    for (Time t = calendar.withMinuteZero(s.start) + kHour; t < s.now; t += kHour) {
        if ((calendar.hour(t) & mask) != 0) continue;
        const std::string label = calendar.formatHourMinute(t);
        const double w = canvas.textWidth(label, kSmallStyle);
        // Centred under its hour, but never past the chart's right edge, where the hour just
        // before now would be cut by the menu's edge.
        const double x = std::min(s.x(t) - w * 0.5, bounds().width - kHourLabelEdge - w);
        canvas.drawText(label, Point{x, s.plot.maxY() + 4}, kSmallStyle);
    }
}

void ChartView::drawCurve(Canvas& canvas, const Scale& s) const {
    const auto& pts = *points_;
    // One path per segment, so that the colour can change from one to the next.
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const HistoryPoint& a = pts[i - 1];
        const HistoryPoint& b = pts[i];
        if (b.time - a.time > kMaxJoinedGap) continue;
        canvas.strokeLine(Point{s.x(a.time), s.y(a.value)}, Point{s.x(b.time), s.y(b.value)},
                          s.colorOf((a.value + b.value) / 2), 2, LineCap::Round);
    }
    const HistoryPoint& latest = pts.back();
    canvas.fillOval(Rect{s.x(latest.time) - 4, s.y(latest.value) - 4, 8, 8}, s.colorOf(latest.value));
}

void ChartView::mouseUp(Point inView) {
    // A copy: a front end may redraw synchronously when asked, which refills the list.
    const auto buttons = buttons_;
    for (const auto& [rect, h] : buttons) {
        if (!rect.contains(inView) || h == hours_) continue;
        setHours(h);
        setPoints(std::nullopt);
        if (const auto callback = onRange) callback(h);
    }
}

}  // namespace glucolamp
