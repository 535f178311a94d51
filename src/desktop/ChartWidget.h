#pragma once

#include <QWidget>

namespace glucolamp {

class ChartView;
class Clock;
class Calendar;

// Hosts the core's chart in a widget of the chart's size: paints it through a QtCanvas with
// the widget's palette (no background of its own, so the menu shows through), repaints when
// the chart asks, and hands mouse releases to the chart's range buttons. It accepts the mouse
// events, so a click on it never closes the menu it sits in.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    ChartWidget(ChartView& chart, const Clock& clock, const Calendar& calendar, QWidget* parent = nullptr);
    ~ChartWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ChartView& chart_;
    const Clock& clock_;
    const Calendar& calendar_;
};

}  // namespace glucolamp
