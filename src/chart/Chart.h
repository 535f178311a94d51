#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/HistoryPoint.h"

namespace glucolamp {

// The history chart shown in the status menu, as data: the range of hours shown, its points, the
// target range, the day's maximum and the message shown without points. A ChartPainter draws it;
// the front end redraws it when onRedraw is called.
class Chart {
public:
    // The range choices, rightmost button first.
    static constexpr std::int64_t kRanges[] = {24, 12, 6, 3};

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

    // The user picked a range: another one than shown is shown from now on, without points until
    // they come, and onRange hears of it.
    void chooseRange(std::int64_t hours);

    // Called with the newly chosen range when the user picks another one.
    std::function<void(std::int64_t)> onRange;
    // Called whenever the chart must be drawn again.
    std::function<void()> onRedraw;
    void requestRedraw();

private:
    std::int64_t hours_ = 6;
    std::optional<std::vector<HistoryPoint>> points_;
    double low_ = 3.9;
    double high_ = 10.0;
    double dayMax_ = 12.0;
    std::string message_ = "Загружаю…";
};

}  // namespace glucolamp
