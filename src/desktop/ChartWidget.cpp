/*
 * Ties Qt's events to the core's chart: the chart's redraw hook schedules a repaint, each repaint
 * draws at the clock's current time, and a click is mapped to a range by the same painter that
 * drew it.
 */
#include "desktop/ChartWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "chart/Chart.h"
#include "desktop/QtCanvas.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"

namespace glucolamp {

ChartWidget::ChartWidget(Chart& chart, const Clock& clock, const Calendar& calendar, QWidget* parent)
    : QWidget(parent), chart_(chart), painter_(chart), clock_(clock), calendar_(calendar) {
    natural_ =
        QSize(static_cast<int>(ChartPainter::kNaturalSize.width), static_cast<int>(ChartPainter::kNaturalSize.height));
    fitTo(natural_);
    resize(natural_);
    setMouseTracking(false);
    chart_.onRedraw = [this] { update(); };
}

ChartWidget::~ChartWidget() {
    // The hook captures this widget, so a chart that lives on must not keep it. The chart
    // therefore has to outlive the widget.
    chart_.onRedraw = nullptr;
}

void ChartWidget::fitTo(QSize size) {
    fitted_ = size;
    setMinimumSize(size);
    // Equal least and greatest heights pin the height, while the width may grow.
    setMaximumSize(QWIDGETSIZE_MAX, size.height());
    updateGeometry();
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QtCanvas canvas(painter, palette());
    painter_.draw(canvas, clock_.now(), calendar_, Size{double(width()), double(height())});
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    // A release off the range buttons yields no range and changes nothing.
    if (const auto range = painter_.rangeAt(Point{at.x(), at.y()})) chart_.chooseRange(*range);
}

}  // namespace glucolamp
