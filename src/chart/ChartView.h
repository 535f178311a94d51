#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/HistoryPoint.h"
#include "platform/Types.h"

namespace glucolamp {

class Canvas;
class Calendar;

// The history chart shown in the status menu: the curve of the last `hours` hours over the
// target-range bands, with its range buttons. It holds its state and draws through a canvas;
// the front end hosts it and redraws it when onRedraw is called.
class ChartView {
public:
    explicit ChartView(Rect frame = Rect{0, 0, 380, 190});

    Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
    // The size the front end gives it (the menu's width, less height on a short screen); the
    // layout follows at the next draw.
    void setSize(Size size);

    std::int64_t hours() const { return hours_; }
    void setHours(std::int64_t hours);
    const std::optional<std::vector<HistoryPoint>>& points() const { return points_; }
    void setPoints(std::optional<std::vector<HistoryPoint>> points);
    double low() const { return low_; }
    void setLow(double v) { low_ = v; }
    double high() const { return high_; }
    void setHigh(double v) { high_ = v; }
    double dayMax() const { return dayMax_; }
    void setDayMax(double v) { dayMax_ = v; }
    const std::string& message() const { return message_; }
    void setMessage(std::string m) { message_ = std::move(m); }

    // Called with the newly chosen range when the user picks another one.
    std::function<void(std::int64_t)> onRange;
    // Called whenever the chart must be drawn again.
    std::function<void()> onRedraw;
    void requestRedraw();

    // Draws the whole chart; now is read once per draw. Paints no background of its own.
    void draw(Canvas& canvas, Time now, const Calendar& calendar);
    // A mouse release at a point in view coordinates: the range buttons' hit test.
    void mouseUp(Point inView);

    // The range choices, rightmost button first.
    static constexpr std::int64_t kRanges[] = {24, 12, 6, 3};

private:
    struct Scale;
    void drawButtons(Canvas& canvas);
    void drawBands(Canvas& canvas, const Scale& scale) const;
    void drawValueGrid(Canvas& canvas, const Scale& scale) const;
    void drawHourLabels(Canvas& canvas, const Scale& scale, const Calendar& calendar) const;
    void drawCurve(Canvas& canvas, const Scale& scale) const;

    Rect frame_;
    std::int64_t hours_ = 6;
    std::optional<std::vector<HistoryPoint>> points_;
    double low_ = 3.9;
    double high_ = 10.0;
    double dayMax_ = 12.0;
    std::string message_ = "Загружаю…";
    std::vector<std::pair<Rect, std::int64_t>> buttons_;
};

}  // namespace glucolamp
