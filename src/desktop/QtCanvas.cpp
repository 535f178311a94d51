/*
 * Draws shapes and texts through a QPainter that belongs to the caller and must outlive the
 * canvas, which keeps only a reference. Colours are resolved against the stored palette at each
 * drawing call. A call sets whatever pen, brush or font it relies on, so none depends on an
 * earlier one, but these settings stay on the painter afterwards.
 */
#include "desktop/QtCanvas.h"

#include <QFontMetricsF>

#include "desktop/QtColors.h"
#include "desktop/QtFonts.h"

namespace glucolamp {

namespace {

QRectF qtRect(const Rect& r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

}  // namespace

QtCanvas::QtCanvas(QPainter& painter, QPalette palette) : painter_(painter), palette_(std::move(palette)) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

void QtCanvas::fillRect(const Rect& r, const Color& c) {
    painter_.fillRect(qtRect(r), qtColor(c, palette_));
}

// Draws nothing itself: it prepares the painter for the shape that follows, without a pen so that
// no outline widens it.
void QtCanvas::fillPath(const Color& c) {
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(qtColor(c, palette_));
}

void QtCanvas::fillRoundedRect(const Rect& r, double radiusX, double radiusY, const Color& c) {
    fillPath(c);
    painter_.drawRoundedRect(qtRect(r), radiusX, radiusY);
}

void QtCanvas::fillOval(const Rect& r, const Color& c) {
    fillPath(c);
    painter_.drawEllipse(qtRect(r));
}

void QtCanvas::strokeLine(Point from, Point to, const Color& c, double width, LineCap cap) {
    QPen pen(qtColor(c, palette_), width, Qt::SolidLine, cap == LineCap::Round ? Qt::RoundCap : Qt::FlatCap);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void QtCanvas::drawText(const std::string& text, Point topLeft, const TextStyle& style) {
    const QFont font = qtFont(style.font);
    const QFontMetricsF metrics(font, painter_.device());
    painter_.setFont(font);
    painter_.setPen(qtColor(style.color, palette_));
    // QPainter places text by its baseline: a top of 10 with an ascent of 12 draws at 22.
    painter_.drawText(QPointF(topLeft.x, topLeft.y + metrics.ascent()), QString::fromStdString(text));
}

double QtCanvas::textWidth(const std::string& text, const TextStyle& style) {
    // The same font and device as in drawText, so that the measured width matches the drawn text.
    const QFontMetricsF metrics(qtFont(style.font), painter_.device());
    return metrics.horizontalAdvance(QString::fromStdString(text));
}

}  // namespace glucolamp
