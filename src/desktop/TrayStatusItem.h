#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/StatusNotifierItem.h"
#include "platform/StatusArea.h"

namespace glucolamp {

class QtMenu;
class QtStatusItem;

// The status item on whichever tray the desktop has: a StatusNotifierItem of our own while a
// StatusNotifierWatcher is on the session bus, Qt's XEmbed tray icon (QtStatusItem) while none
// is. It follows the watcher as it comes and goes (a panel restarting): the item announces
// itself to every new watcher, and the tray icon stands in while there is none.
// The label: hosts that show an item's XAyatanaLabel beside its icon are known by the program
// that owns the watcher (gnome-shell, whose AppIndicator extension shows it); there the icon
// carries only the state's colour, everywhere else the value as the tray icon does.
class TrayStatusItem : public QObject, public StatusItem {
    Q_OBJECT
public:
    explicit TrayStatusItem(QtMenu& menu, QDBusConnection bus = QDBusConnection::sessionBus());
    ~TrayStatusItem() override;

    void openMenuOnClick() override;
    void setPlainTitle(const std::string& text) override;
    void setTitle(const std::string& text, const TextStyle& style) override;
    void setTooltip(const std::string& text) override;
    bool shown() const override;
    // Beside the tray icon while it stands in; at the pointer for a StatusNotifierItem, whose
    // place only its host knows.
    void openMenu() override;

    // Called when shown() may have changed: a tray host came or went.
    std::function<void()> onShownChanged;
    // The programs (as /proc/<pid>/comm names them) whose watcher shows the label.
    QStringList labelHosts{QStringLiteral("gnome-shell")};
    // The programs whose watcher drops only the first mnemonic marker of a D-Bus menu's label
    // (GNOME Shell's AppIndicator extension): the labels are written for that reading there.
    QStringList firstMarkerHosts{QStringLiteral("gnome-shell")};

    StatusNotifierItem& statusNotifier() { return sni_; }
    bool usingStatusNotifier() const { return watcherPresent_; }
    // The tray icon, while it stands in.
    QtStatusItem* trayIcon() { return fallback_.get(); }

private:
    void watcherChanged(const QString& newOwner);
    void useStatusNotifier(const QString& host);
    void useTrayIcon();

    QtMenu& menu_;
    QDBusConnection bus_;
    StatusNotifierItem sni_;
    QDBusServiceWatcher watcher_;
    std::unique_ptr<QtStatusItem> fallback_;
    bool watcherPresent_ = false;
    bool menuAttached_ = false;
    quint64 generation_ = 0;
    std::optional<std::pair<std::string, TextStyle>> title_;
    std::optional<std::string> tooltip_;
};

// Whether an XEmbed tray manager owns the display's _NET_SYSTEM_TRAY_S<n> selection; false off X11.
bool xembedTrayPresent();

}  // namespace glucolamp
