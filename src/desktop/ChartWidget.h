#pragma once

#include <QWidget>

#include "chart/ChartPainter.h"

namespace glucolamp {

class Chart;
class Clock;
class Calendar;

// Hosts the core's chart in a widget:
// - paints it with a ChartPainter through a QtCanvas with the widget's palette, at the widget's
//   size, with no background of its own (the menu shows through); repaints when the chart asks;
// - hands a left-button release on a range button to the chart as the chosen range, and accepts
//   the mouse events, so a click on it never closes the menu it sits in;
// - its size: the fitted size (at first the chart's own) as its size hint and least size, and any
//   greater width it is given (a menu wider than the chart, for a long status line).
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    ChartWidget(Chart& chart, const Clock& clock, const Calendar& calendar, QWidget* parent = nullptr);
    ~ChartWidget() override;

    // The chart's own size, and the least that stays readable (the plot then still holds the
    // value labels apart and the title clear of the range buttons).
    QSize naturalSize() const { return natural_; }
    static constexpr QSize kMinimumSize{330, 150};
    // The size to take from now on: its height, and its width unless it is given more.
    void fitTo(QSize size);
    QSize sizeHint() const override { return fitted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Chart& chart_;
    ChartPainter painter_;
    const Clock& clock_;
    const Calendar& calendar_;
    QSize natural_;
    QSize fitted_;
};

}  // namespace glucolamp
