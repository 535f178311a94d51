#include "desktop/ChartWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "chart/ChartView.h"
#include "desktop/QtCanvas.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"

namespace glucolamp {

ChartWidget::ChartWidget(ChartView& chart, const Clock& clock, const Calendar& calendar, QWidget* parent)
    : QWidget(parent), chart_(chart), clock_(clock), calendar_(calendar) {
    const Rect bounds = chart_.bounds();
    natural_ = QSize(static_cast<int>(bounds.width), static_cast<int>(bounds.height));
    fitTo(natural_);
    resize(natural_);
    setMouseTracking(false);
    chart_.onRedraw = [this] { update(); };
}

ChartWidget::~ChartWidget() {
    chart_.onRedraw = nullptr;
}

void ChartWidget::fitTo(QSize size) {
    fitted_ = size;
    setMinimumSize(size);
    setMaximumSize(QWIDGETSIZE_MAX, size.height());
    updateGeometry();
}

void ChartWidget::resizeEvent(QResizeEvent*) {
    chart_.setSize(Size{double(width()), double(height())});
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QtCanvas canvas(painter, palette());
    chart_.draw(canvas, clock_.now(), calendar_);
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
    chart_.mouseUp(Point{at.x(), at.y()});
}

}  // namespace glucolamp
