#include "desktop/XEmbedTrayIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <string>

#include "desktop/LiteralToolTip.h"
#include "desktop/QtMenu.h"
#include "desktop/StatusIconImage.h"
#include "desktop/X11Connection.h"

namespace glucolamp {

namespace {
constexpr int kDefaultSlot = 22;  // the freedesktop tray's usual icon size
constexpr int kUsualSlots[] = {16, 17, 20, 22, 24, 32};
}  // namespace

bool xembedTrayPresent() {
    xcb_connection_t* c = X11::connection();
    return c && X11::selectionOwned(c, "_NET_SYSTEM_TRAY_S" + std::to_string(X11::defaultScreenNumber()));
}

XEmbedTrayIcon::XEmbedTrayIcon(QtMenu& menu) : menu_(menu) {
    connect(&tray_, &QSystemTrayIcon::activated, this, &XEmbedTrayIcon::activated);
}

XEmbedTrayIcon::~XEmbedTrayIcon() = default;

void XEmbedTrayIcon::openMenuOnClick() {
    menuAttached_ = true;
}

void XEmbedTrayIcon::setTitle(const std::string& text, const TextStyle& style) {
    // Every redraw sets the title; an unchanged one costs the tray host no repaint.
    const bool same = title_ && title_->first == text && title_->second == style && slot() == drawnFor_;
    if (same && tray_.isVisible()) return;
    title_ = std::make_pair(text, style);
    redraw();
    if (!tray_.isVisible()) {
        tray_.show();
        // The host decides the slot only once the icon is embedded.
        if (slot() != drawnFor_) redraw();
    }
}

void XEmbedTrayIcon::setTooltip(const std::string& text) {
    const QString tip = literalToolTip(text);
    if (tray_.toolTip() != tip) tray_.setToolTip(tip);
}

QSize XEmbedTrayIcon::slot() const {
    const QRect geometry = tray_.geometry();
    if (geometry.width() > 0 && geometry.height() > 0) return geometry.size();
    return QSize(kDefaultSlot, kDefaultSlot);
}

void XEmbedTrayIcon::redraw() {
    if (!title_) return;
    drawnFor_ = slot();
    // The tray window paints the icon at its size and pixel ratio, and the icon hands it the
    // image of that size if it holds one: images drawn for the slot and for the sizes XEmbed trays
    // usually give (i3bar's 17 px among them, so that a tray resizing the icon after embedding
    // it never shows a scaled image), each for 1x, 2x and the screen's ratio.
    QList<double> ratios{1.0, 2.0};
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && !ratios.contains(screen->devicePixelRatio())) ratios.append(screen->devicePixelRatio());
    QList<QSize> sizes{drawnFor_};
    for (int size : kUsualSlots)
        if (!sizes.contains(QSize(size, size))) sizes.append(QSize(size, size));
    QIcon icon;
    for (const QSize& size : sizes)
        for (double dpr : ratios)
            icon.addPixmap(QPixmap::fromImage(StatusIconImage::render(title_->first, title_->second, size, dpr)));
    tray_.setIcon(icon);
}

void XEmbedTrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    if (!menuAttached_) return;
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
    if (slot() != drawnFor_) redraw();
    openMenu();
}

void XEmbedTrayIcon::openMenu() {
    menu_.openBeside(tray_.geometry());
}

}  // namespace glucolamp
