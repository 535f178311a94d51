#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <optional>

#include "platform/StatusArea.h"

namespace glucolamp {

class QtMenu;

// The status item as a tray icon (QSystemTrayIcon).
// Supports: the title as the icon's image, drawn for the host's slot (StatusIconImage); the
// tooltip, shown literally (Qt tooltips would take markup); a click (left or right) rebuilds
// the menu and pops it up beside the icon, or at the pointer when the host gives no geometry;
// openMenu() does the same without a click.
// The icon appears with the first title.
// Does not support: a title shown as text.
class QtStatusItem : public QObject, public StatusItem {
    Q_OBJECT
public:
    explicit QtStatusItem(QtMenu& menu);
    ~QtStatusItem() override;

    void openMenuOnClick() override;
    void setTitle(const std::string& text, const TextStyle& style) override;
    void setTooltip(const std::string& text) override;
    void openMenu() override;

    QSystemTrayIcon& tray() { return tray_; }

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void redraw();
    QSize slot() const;

    QtMenu& menu_;
    QSystemTrayIcon tray_;
    bool menuAttached_ = false;
    std::optional<std::pair<std::string, TextStyle>> title_;
    QSize drawnFor_;
};

// A plain text as Qt's tooltips show it literally: on one line (each of its lines on one) where
// it fits on the screen, else wrapped.
QString literalToolTip(const std::string& text);

}  // namespace glucolamp
