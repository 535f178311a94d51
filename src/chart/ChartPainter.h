#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace glucolamp {

class Calendar;
class Canvas;
class Chart;

// Draws a Chart through a canvas: the curve of the last `hours` hours over the target-range
// bands, the value grid, the hour labels and the range buttons, laid out for the size it is
// drawn at. It remembers where it drew the buttons, for the front end's hit test.
class ChartPainter {
public:
    // The chart's own size; a front end may draw it at another (the menu's width, less height on
    // a short screen).
    static constexpr Size kNaturalSize{380, 190};

    explicit ChartPainter(const Chart& chart) : chart_(chart) {}

    // Draws the whole chart; now is read once per draw. Paints no background of its own.
    void draw(Canvas& canvas, Time now, const Calendar& calendar, Size size = kNaturalSize);
    // The range of the button under a point in view coordinates, as last drawn; nothing before
    // the first draw or off the buttons.
    std::optional<std::int64_t> rangeAt(Point inView) const;

private:
    struct Scale;
    void drawButtons(Canvas& canvas);
    void drawBands(Canvas& canvas, const Scale& scale) const;
    void drawValueGrid(Canvas& canvas, const Scale& scale) const;
    void drawHourLabels(Canvas& canvas, const Scale& scale, const Calendar& calendar) const;
    void drawCurve(Canvas& canvas, const Scale& scale) const;

    const Chart& chart_;
    Size size_ = kNaturalSize;  // of the draw under way
    std::vector<std::pair<Rect, std::int64_t>> buttons_;
};

}  // namespace glucolamp
