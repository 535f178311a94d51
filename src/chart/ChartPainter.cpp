#include "chart/ChartPainter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/Chart.h"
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
struct ChartPainter::Scale {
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

void ChartPainter::draw(Canvas& canvas, Time now, const Calendar& calendar, Size size) {
    size_ = size;
    const std::optional<std::vector<HistoryPoint>>& points = chart_.points();
    canvas.drawText("Сахар за " + hoursLabel(chart_.hours()), Point{14, 6}, kTitleStyle);
    drawButtons(canvas);

    Scale scale;
    scale.plot = Rect{34, 30, size_.width - 48, size_.height - 52};
    if (!points || points->empty()) {
        canvas.drawText(chart_.message(), Point{scale.plot.minX(), scale.plot.midY() - 6}, kSmallStyle);
        return;
    }
    scale.now = now;
    scale.start = now - static_cast<double>(chart_.hours()) * kHour;
    // An infinite or NaN maximum would leave no usable scale; the fixed one stands in.
    const double dayMax = chart_.dayMax();
    scale.top = std::isfinite(dayMax) ? std::max(dayMax, 12.0) : 12.0;
    // The scale reaches the highest point shown, so that the line never leaves the plot upwards
    // (the day's maximum may come from today while the window still holds yesterday's peak).
    for (const auto& point : *points)
        if (point.time >= scale.start && point.time <= now && std::isfinite(point.value))
            scale.top = std::max(scale.top, point.value);
    scale.span = scale.top - 2;
    scale.low = chart_.low();
    scale.high = chart_.high();

    drawBands(canvas, scale);
    drawValueGrid(canvas, scale);
    drawHourLabels(canvas, scale, calendar);
    drawCurve(canvas, scale);
}

void ChartPainter::drawButtons(Canvas& canvas) {
    buttons_.clear();
    double right = size_.width - 14;
    for (const std::int64_t h : Chart::kRanges) {
        const std::string label = hoursLabel(h);
        const double w = canvas.textWidth(label, kSmallStyle);
        const Rect rect{right - w - 12, 5, w + 12, 17};
        const Color fill =
            h == chart_.hours() ? Color::named(Color::Name::SelectedButton, 0.35) : Color::named(Color::Name::Button);
        canvas.fillRoundedRect(rect, 5, 5, fill);
        canvas.drawText(label, Point{rect.minX() + 6, rect.minY() + 2}, kSmallStyle);
        buttons_.emplace_back(rect, h);
        right = rect.minX() - 4;
    }
}

void ChartPainter::drawBands(Canvas& canvas, const Scale& s) const {
    const Rect& p = s.plot;
    const auto band = [&](double topEdge, double bottomEdge, const Color& color) {
        canvas.fillRect(Rect{p.minX(), topEdge, p.width, bottomEdge - topEdge}, color);
    };
    band(s.y(s.low), p.maxY(), kRed.withAlpha(0.12));
    band(s.y(s.high), s.y(s.low), kGreen.withAlpha(0.1));
    band(p.minY(), s.y(s.high), kAmber.withAlpha(0.08));
}

void ChartPainter::drawValueGrid(Canvas& canvas, const Scale& s) const {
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

void ChartPainter::drawHourLabels(Canvas& canvas, const Scale& s, const Calendar& calendar) const {
    // Every hour up to 6 hours, every even hour up to 12, every fourth beyond.
    const std::int64_t hours = chart_.hours();
    const int mask = hours < 7 ? 0 : hours <= 12 ? 1 : 3;
    // The full hour right after start would sit on the plot's left edge: it gets no label.
    for (Time t = calendar.withMinuteZero(s.start) + kHour; t < s.now; t += kHour) {
        if ((calendar.hour(t) & mask) != 0) continue;
        const std::string label = calendar.formatHourMinute(t);
        const double w = canvas.textWidth(label, kSmallStyle);
        // Centred under its hour, but never past the chart's right edge, where the hour just
        // before now would be cut by the menu's edge.
        const double x = std::min(s.x(t) - w * 0.5, size_.width - kHourLabelEdge - w);
        canvas.drawText(label, Point{x, s.plot.maxY() + 4}, kSmallStyle);
    }
}

void ChartPainter::drawCurve(Canvas& canvas, const Scale& s) const {
    const auto& pts = *chart_.points();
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

std::optional<std::int64_t> ChartPainter::rangeAt(Point inView) const {
    for (const auto& [rect, h] : buttons_)
        if (rect.contains(inView)) return h;
    return std::nullopt;
}

}  // namespace glucolamp
