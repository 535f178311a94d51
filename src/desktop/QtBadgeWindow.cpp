#include "desktop/QtBadgeWindow.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "desktop/BadgeWidget.h"
#include "desktop/QtColors.h"
#include "desktop/QtFonts.h"
#include "desktop/QtStatusItem.h"
#include "desktop/X11Desktop.h"

namespace glucolamp {

namespace {

// The label control's own inset around its text, on each side.
constexpr double kLabelInset = 2;

Rect toRect(const QRect& r) {
    return Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

QRect toQRect(const Rect& r) {
    const int left = static_cast<int>(std::lround(r.minX()));
    const int top = static_cast<int>(std::lround(r.minY()));
    const int right = static_cast<int>(std::lround(r.maxX()));
    const int bottom = static_cast<int>(std::lround(r.maxY()));
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

bool onSomeScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame)) return true;
    return false;
}

}  // namespace

QtBadgeWindow::QtBadgeWindow(std::filesystem::path framesFile) : store_(std::move(framesFile)) {}

QtBadgeWindow::~QtBadgeWindow() = default;

void QtBadgeWindow::create(const BadgeWindowStyle& style) {
    widget_ = std::make_unique<BadgeWidget>(style.cornerRadius, X11Desktop::compositing());
    widget_->setLabelFont(qtFont(style.labelFont));
    widget_->setMovable(movable_);
    widget_->setGeometry(0, 0, static_cast<int>(std::lround(style.initialSize.width)),
                         static_cast<int>(std::lround(style.initialSize.height)));
    widget_->onPress = [this] {
        if (onMouseDown) onMouseDown();
    };
    widget_->onRelease = [this] {
        if (onMouseUp) onMouseUp();
    };
    widget_->onDragged = [this] { save(); };
}

Rect QtBadgeWindow::frame() const {
    return widget_ ? toRect(widget_->geometry()) : Rect{};
}

void QtBadgeWindow::apply(const Rect& frame) {
    if (widget_ && widget_->geometry() != toQRect(frame)) widget_->setGeometry(toQRect(frame));
}

void QtBadgeWindow::setFrame(const Rect& frame) {
    const bool changed = !widget_ || widget_->geometry() != toQRect(frame);
    apply(frame);
    if (changed) save();
}

void QtBadgeWindow::save() {
    if (widget_ && !autosaveName_.empty()) store_.save(autosaveName_, frame());
}

void QtBadgeWindow::show() {
    if (!widget_) return;
    if (!widget_->isVisible()) {
        widget_->setComposited(X11Desktop::compositing());
        const QRect geometry = widget_->geometry();
        X11Desktop::keepOnAllDesktops(*widget_);
        widget_->show();
        // A window manager may place a window anew when it maps it; the badge stays where it was put.
        if (widget_->geometry() != geometry) widget_->setGeometry(geometry);
    }
    widget_->raise();
}

void QtBadgeWindow::hide() {
    if (widget_) widget_->hide();
}

void QtBadgeWindow::setMovable(bool movable) {
    movable_ = movable;
    if (widget_) widget_->setMovable(movable);
}

void QtBadgeWindow::setLabel(const std::string& text, const Color& color) {
    if (widget_) widget_->setText(QString::fromStdString(text), qtColor(color, widget_->palette()));
}

double QtBadgeWindow::labelWidth() const {
    if (!widget_) return 0;
    return std::ceil(QFontMetricsF(widget_->labelFont()).horizontalAdvance(widget_->text()) + 2 * kLabelInset);
}

void QtBadgeWindow::setBackground(const Color& color) {
    if (!widget_) return;
    // Set at every redraw of the application: a compositor started since is taken up within one.
    widget_->setComposited(X11Desktop::compositing());
    widget_->setBackground(qtColor(color, widget_->palette()));
}

void QtBadgeWindow::setTooltip(const std::string& text) {
    if (!widget_) return;
    const QString tip = literalToolTip(text);
    if (widget_->toolTip() != tip) widget_->setToolTip(tip);
}

std::optional<Rect> QtBadgeWindow::savedFrame(const std::string& name) {
    const std::optional<Rect> saved = store_.load(name);
    if (!saved || !onSomeScreen(toQRect(*saved))) return std::nullopt;
    apply(*saved);
    return frame();
}

void QtBadgeWindow::saveFrameAs(const std::string& name) {
    autosaveName_ = name;
}

std::optional<Rect> QtBadgeWindow::workArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return toRect(screen->availableGeometry());
}

}  // namespace glucolamp
