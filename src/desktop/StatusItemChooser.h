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
class XEmbedTrayIcon;

// The status item on whichever tray the desktop has, chosen as trays come and go:
// - a StatusNotifierItem of our own while a StatusNotifierWatcher is on the session bus; it
//   announces itself to every new watcher (a panel restarting);
// - the XEmbed tray icon (XEmbedTrayIcon) while there is none.
// The label: hosts that show an item's XAyatanaLabel beside its icon are known by the program
// that owns the watcher (gnome-shell, whose AppIndicator extension shows it); there the icon
// carries only the state's colour, everywhere else the value as the tray icon does.
class StatusItemChooser : public QObject, public StatusItem {
    Q_OBJECT
public:
    explicit StatusItemChooser(QtMenu& menu, QDBusConnection bus = QDBusConnection::sessionBus());
    ~StatusItemChooser() override;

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
    XEmbedTrayIcon* trayIcon() { return fallback_.get(); }

private:
    void watcherChanged(const QString& newOwner);
    void useStatusNotifier(const QString& host);
    void useTrayIcon();

    QtMenu& menu_;
    QDBusConnection bus_;
    StatusNotifierItem sni_;
    QDBusServiceWatcher watcher_;
    std::unique_ptr<XEmbedTrayIcon> fallback_;
    bool watcherPresent_ = false;
    bool menuAttached_ = false;
    quint64 generation_ = 0;
    std::optional<std::pair<std::string, TextStyle>> title_;
    std::optional<std::string> tooltip_;
};

}  // namespace glucolamp
