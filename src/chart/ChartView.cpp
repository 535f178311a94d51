#include "chart/ChartView.h"

#include "platform/Calendar.h"
#include "platform/Canvas.h"

namespace glucolamp {

ChartView::ChartView(Rect frame) : frame_(frame) {}

void ChartView::setHours(std::int64_t hours) {
    hours_ = hours;
    setNeedsDisplay();
}

void ChartView::setPoints(std::optional<std::vector<HistoryPoint>> points) {
    points_ = std::move(points);
    setNeedsDisplay();
}

void ChartView::setNeedsDisplay() {
    if (onNeedsDisplay) onNeedsDisplay();
}

void ChartView::draw(Canvas&, Time, const Calendar&) {}

void ChartView::mouseUp(Point) {}

}  // namespace glucolamp
