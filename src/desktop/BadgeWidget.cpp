#include "desktop/BadgeWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "desktop/X11Window.h"

namespace glucolamp {

BadgeWidget::BadgeWidget(double cornerRadius, bool composited)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      radius_(cornerRadius),
      composited_(composited) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // An alpha channel in any case: without a compositor the plate is painted opaque inside the
    // mask, so the window can take up translucency when one starts.
    setAttribute(Qt::WA_TranslucentBackground);
    if (!composited_) updateMask();
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Glucolamp"));
}

// Every redraw of the application sets text and colours; only a change repaints.
void BadgeWidget::setText(const QString& text, const QColor& color) {
    if (text == text_ && color == textColor_) return;
    text_ = text;
    textColor_ = color;
    update();
}

void BadgeWidget::setBackground(const QColor& color) {
    if (color == background_) return;
    background_ = color;
    update();
}

void BadgeWidget::setLabelFont(const QFont& font) {
    font_ = font;
    update();
}

void BadgeWidget::setComposited(bool composited) {
    if (composited == composited_) return;
    composited_ = composited;
    if (composited_) {
        clearMask();
        X11Window::setShape(*this, QRegion());
    } else {
        updateMask();
    }
    update();
}

void BadgeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // An invalid colour is no colour: a clear plate and the theme's text, never black on black.
    const QColor background = background_.isValid() ? background_ : QColor(Qt::transparent);
    const QColor text = textColor_.isValid() ? textColor_ : palette().color(QPalette::WindowText);
    const bool clear = background.alpha() == 0;
    if (composited_) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), radius_, radius_);
        if (!clear) painter.fillPath(plate, background);
    } else {
        // Without a compositor there is nothing to blend with; the mask cuts the corners. A clear
        // plate takes the theme's window colour, on which the theme's text is readable.
        QColor opaque = clear ? palette().color(QPalette::Window) : background;
        opaque.setAlpha(255);
        painter.fillRect(rect(), opaque);
    }
    painter.setFont(font_);
    // The badge is never wider than its screen's free area: a label that does not fit there ends
    // in "…" instead of being cut at both sides.
    constexpr int kLabelMargin = 10;
    const QString shown = QFontMetrics(font_).elidedText(text_, Qt::ElideRight, width() - 2 * kLabelMargin);
    if (composited_ && clear) {
        // Over whatever lies behind: a halo in the theme's window colour keeps the text readable
        // on light and dark desktops alike.
        const QFontMetricsF metrics(font_);
        const QPointF baseline((width() - metrics.horizontalAdvance(shown)) / 2,
                               (height() + metrics.ascent() - metrics.descent()) / 2);
        QPainterPath outline;
        outline.addText(baseline, font_, shown);
        painter.strokePath(outline,
                           QPen(palette().color(QPalette::Window), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, shown);
}

void BadgeWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!composited_) updateMask();
}

void BadgeWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Now that the window is made, the mask can be cut in its device pixels.
    if (!composited_) updateMask();
}

QRegion BadgeWidget::plate(QSize size, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

void BadgeWidget::updateMask() {
    // A widget's mask is kept in logical pixels, which a 2x screen cuts in 2 x 2 blocks.
    const double dpr = devicePixelRatioF();
    if (dpr != 1 && isVisible()) {
        clearMask();
        if (X11Window::setShape(*this, plate((QSizeF(size()) * dpr).toSize(), radius_ * dpr))) return;
    }
    setMask(plate(size(), radius_));
}

void BadgeWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    moved_ = false;
    pressAt_ = event->globalPosition();
    startPos_ = pos();
    if (onPress) onPress();
}

void BadgeWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !movable_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint to = startPos_ + (event->globalPosition() - pressAt_).toPoint();
    if (to == pos()) return;
    move(to);
    moved_ = true;
}

void BadgeWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (onRelease) onRelease();
    if (moved_ && onDragged) onDragged();
}

}  // namespace glucolamp
