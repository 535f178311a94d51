#include "desktop/QtBadgeWindow.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "desktop/BadgeWidget.h"
#include "desktop/DockWatcher.h"
#include "desktop/LiteralToolTip.h"
#include "desktop/QtColors.h"
#include "desktop/QtFonts.h"
#include "desktop/ScreenAreas.h"
#include "desktop/X11Window.h"
#include "desktop/X11WorkArea.h"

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

// Wayland lets no client place its windows or keep one above the others.
bool placeable() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

QtBadgeWindow::QtBadgeWindow(std::filesystem::path framesFile) : store_(std::move(framesFile)) {}

QtBadgeWindow::~QtBadgeWindow() = default;

void QtBadgeWindow::create(const BadgeWindowStyle& style) {
    widget_ = std::make_unique<BadgeWidget>(style.cornerRadius, X11Window::compositing());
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
    // i3 and sway (its XWayland's window manager calls itself "wlroots wm") float a managed
    // window at 75x50 or more, whatever its size hints say: there the badge stays out of the
    // window manager's hands, at its own size and place (it drags itself, as everywhere).
    const QString manager = X11Window::managerName();
    bypassesManager_ = manager == QLatin1String("i3") || manager == QLatin1String("wlroots wm");
    if (bypassesManager_) widget_->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    watchScreens();
}

void QtBadgeWindow::watchScreens() {
    auto watch = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, widget_.get(), [this] { screensChanged(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, widget_.get(), [this] { screensChanged(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, widget_.get(), [this, watch](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, widget_.get(), [this] { screensChanged(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, widget_.get(), [this] { screensChanged(); });
    // A dock's strut is a change of the free area only where no work area is published.
    docks_ = std::make_unique<DockWatcher>([this] {
        if (!X11WorkArea::published()) screensChanged();
    });
}

// Once the screens have settled: a screen removed is still listed while its signal runs.
void QtBadgeWindow::screensChanged() {
    if (changePending_) return;
    changePending_ = true;
    QTimer::singleShot(0, widget_.get(), [this] {
        changePending_ = false;
        if (onScreensChanged) onScreensChanged();
    });
}

Rect QtBadgeWindow::frame() const {
    return widget_ ? toRect(widget_->geometry()) : Rect{};
}

void QtBadgeWindow::apply(const Rect& frame) {
    if (!widget_) return;
    const QRect wanted = toQRect(frame);
    // Minimum and maximum size both the badge's own: tiling window managers float such a window.
    if (widget_->minimumSize() != wanted.size() || widget_->maximumSize() != wanted.size())
        widget_->setFixedSize(wanted.size());
    if (widget_->geometry() != wanted) widget_->setGeometry(wanted);
}

void QtBadgeWindow::setFrame(const Rect& frame) {
    const bool changed = !widget_ || widget_->geometry() != toQRect(frame);
    apply(frame);
    if (changed) save();
}

void QtBadgeWindow::save() {
    if (widget_ && !savedFrameName_.empty()) store_.save(savedFrameName_, frame(), placedByUser_);
}

void QtBadgeWindow::show() {
    if (!widget_) return;
    if (!placeable()) {
        static bool said = false;
        if (!said)
            std::fprintf(stderr, "%s\n",
                         "glucolamp: no badge on this Wayland session: Wayland lets no application place a window or "
                         "keep it above others; the reading stays in the status area (with XWayland, DISPLAY set, "
                         "the badge shows)");
        said = true;
        return;
    }
    if (!widget_->isVisible()) {
        widget_->setComposited(X11Window::compositing());
        const QRect geometry = widget_->geometry();
        X11Window::keepOnAllDesktops(*widget_);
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
    widget_->setComposited(X11Window::compositing());
    widget_->setBackground(qtColor(color, widget_->palette()));
}

void QtBadgeWindow::setTooltip(const std::string& text) {
    if (!widget_) return;
    const QString tip = literalToolTip(text);
    if (widget_->toolTip() != tip) widget_->setToolTip(tip);
}

std::optional<SavedFrame> QtBadgeWindow::savedFrame(const std::string& name) {
    const std::optional<SavedFrame> saved = store_.loadSaved(name);
    if (!saved || !onSomeScreen(toQRect(saved->frame))) return std::nullopt;
    apply(saved->frame);
    return SavedFrame{frame(), saved->placedByUser};
}

void QtBadgeWindow::saveFrameAs(const std::string& name) {
    savedFrameName_ = name;
}

void QtBadgeWindow::setPlacedByUser(bool placedByUser) {
    if (placedByUser == placedByUser_) return;
    placedByUser_ = placedByUser;
    save();
}

std::vector<ScreenArea> QtBadgeWindow::screens() const {
    return screenAreas();
}

}  // namespace glucolamp
