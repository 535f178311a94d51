/*
 * Puts the application's status item on the tray the desktop offers at the moment. A change of the
 * watcher's owner enters through watcherChanged(), which leads to useTrayIcon() when the owner is
 * empty and, after an asynchronous lookup of the owner's program, to useStatusNotifier()
 * otherwise. Title and tooltip go to both icons and are also kept, so that a tray icon created
 * later can be brought up to date.
 */
#include "desktop/StatusItemChooser.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>

#include "desktop/QtMenu.h"
#include "desktop/XEmbedTrayIcon.h"

namespace glucolamp {

StatusItemChooser::StatusItemChooser(QtMenu& menu, QDBusConnection bus)
    : menu_(menu),
      bus_(bus),
      sni_(bus, menu),
      watcher_(QString::fromLatin1(StatusNotifierItem::kWatcher), bus, QDBusServiceWatcher::WatchForOwnerChange) {
    // Connected before the owner is looked up, so that a change after the lookup still arrives as
    // a signal.
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherChanged(newOwner); });
    QString owner;
    if (bus_.isConnected() && bus_.interface()) {
        const QDBusReply<QString> reply =
            bus_.interface()->serviceOwner(QString::fromLatin1(StatusNotifierItem::kWatcher));
        if (reply.isValid()) owner = reply.value();
    }
    // An empty owner, which also stands for no bus or a failed lookup, starts with the tray icon.
    watcherChanged(owner);
}

StatusItemChooser::~StatusItemChooser() = default;

void StatusItemChooser::openMenuOnClick() {
    menuAttached_ = true;
    if (fallback_) fallback_->openMenuOnClick();
}

void StatusItemChooser::setPlainTitle(const std::string& text) {
    sni_.setPlainTitle(text);
}

void StatusItemChooser::setTitle(const std::string& text, const TextStyle& style) {
    title_ = std::make_pair(text, style);
    sni_.setTitle(text, style);
    if (fallback_) fallback_->setTitle(text, style);
}

void StatusItemChooser::setTooltip(const std::string& text) {
    tooltip_ = text;
    sni_.setTooltip(text);
    if (fallback_) fallback_->setTooltip(text);
}

bool StatusItemChooser::shown() const {
    return watcherPresent_ || xembedTrayPresent();
}

void StatusItemChooser::openMenu() {
    if (fallback_)
        fallback_->openMenu();
    else
        menu_.openBeside(QRect());
}

void StatusItemChooser::watcherChanged(const QString& newOwner) {
    const quint64 generation = ++generation_;
    if (newOwner.isEmpty()) {
        useTrayIcon();
        return;
    }
    // Which program hosts the watcher decides the icon; the bus itself answers, never the panel.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << newOwner;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // If the watcher vanishes before the answer comes, generation_ has moved from, say, 1 to
        // 2; acting on answer 1 would drop the tray icon with no watcher there.
        if (generation != generation_) return;  // the watcher changed again meanwhile
        const QDBusPendingReply<uint> reply = *w;
        // When the lookup or the read fails, host stays empty: the item is still announced, with
        // the default lists giving the value icon and the standard marker reading.
        QString host;
        if (reply.isValid()) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(reply.value()));
            if (comm.open(QIODevice::ReadOnly)) host = QString::fromUtf8(comm.readAll().trimmed());
        }
        useStatusNotifier(host);
    });
}

void StatusItemChooser::useStatusNotifier(const QString& host) {
    // Read before watcherPresent_ changes, as shown() depends on it.
    const bool was = shown();
    watcherPresent_ = true;
    // Set before announce(), so that an item becoming active draws its first icon in the form this
    // host needs.
    sni_.setLabelShown(labelHosts.contains(host));
    sni_.dbusMenu().setMarkerReading(firstMarkerHosts.contains(host) ? DBusMenu::MarkerReading::FirstOnly
                                                                     : DBusMenu::MarkerReading::Standard);
    sni_.announce();
    fallback_.reset();  // the tray icon leaves the XEmbed tray
    if (!was && onShownChanged) onShownChanged();
}

void StatusItemChooser::useTrayIcon() {
    const bool was = shown();
    watcherPresent_ = false;
    sni_.pause();
    if (!fallback_) {
        fallback_ = std::make_unique<XEmbedTrayIcon>(menu_);
        // The new icon has missed all earlier calls, so the kept state is replayed.
        if (menuAttached_) fallback_->openMenuOnClick();
        if (title_) fallback_->setTitle(title_->first, title_->second);
        if (tooltip_) fallback_->setTooltip(*tooltip_);
    }
    if (was != shown() && onShownChanged) onShownChanged();
}

}  // namespace glucolamp
