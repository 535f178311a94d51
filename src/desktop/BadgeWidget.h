#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

namespace glucolamp {

// The badge's top-level window: a rounded plate with one centred text. Frameless, above
// ordinary windows, never focused or activated. A press and move drags it when movable.
// Rounded corners come from translucency while a compositor runs, from a shape mask otherwise;
// the window can switch between the two at any time (a compositor may start after it). The mask
// is cut in device pixels on a scaled screen (X11), so that its corners step no coarser there.
class BadgeWidget : public QWidget {
    Q_OBJECT
public:
    BadgeWidget(double cornerRadius, bool composited);

    void setText(const QString& text, const QColor& color);
    void setBackground(const QColor& color);
    void setLabelFont(const QFont& font);
    void setMovable(bool movable) { movable_ = movable; }
    const QString& text() const { return text_; }
    const QFont& labelFont() const { return font_; }
    void setComposited(bool composited);
    bool composited() const { return composited_; }

    // The rounded plate of that size and corner radius as a region of whole pixels.
    static QRegion plate(QSize size, double radius);

    std::function<void()> onPress;
    std::function<void()> onRelease;
    std::function<void()> onDragged;  // after a release that ended a move

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateMask();

    double radius_;
    bool composited_;
    bool movable_ = true;
    QString text_;
    QColor textColor_;
    QColor background_ = Qt::transparent;  // clear until the first reading colours it
    QFont font_;
    bool pressed_ = false;
    bool moved_ = false;
    QPointF pressAt_;
    QPoint startPos_;
};

}  // namespace glucolamp
