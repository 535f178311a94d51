#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <optional>

#include "platform/StatusArea.h"

namespace glucolamp {

class QtMenu;

// The status item as an XEmbed tray icon (QSystemTrayIcon on X11).
// Supports:
// - the title as the icon's image, drawn for the host's slot (StatusIconImage);
// - the tooltip, shown literally (literalToolTip);
// - a click (left or right): rebuilds the menu and pops it up beside the icon, or at the pointer
//   when the host gives no geometry; openMenu() does the same without a click.
// The icon appears with the first title.
// Does not support: a title shown as text.
class XEmbedTrayIcon : public QObject, public StatusItem {
    Q_OBJECT
public:
    explicit XEmbedTrayIcon(QtMenu& menu);
    ~XEmbedTrayIcon() override;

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

// Whether an XEmbed tray manager owns the display's _NET_SYSTEM_TRAY_S<n> selection; false off X11.
bool xembedTrayPresent();

}  // namespace glucolamp
