/*
 * Keeps one status item alive across two kinds of tray by following the owner of the watcher's bus
 * name. An owner leads through an asynchronous process lookup to the StatusNotifierItem; no owner
 * leads straight to the XEmbed icon, which is created on demand and destroyed once the other takes
 * over. Title, tooltip and the click setting are remembered here, because an icon created later
 * has to be given them again.
 */
#include "desktop/TrayStatusItem.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <cstdlib>
#include <string>

#include "desktop/QtMenu.h"
#include "desktop/QtStatusItem.h"

namespace glucolamp {

bool xembedTrayPresent() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
    std::free(host);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t selection = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(atom);
    if (selection == XCB_ATOM_NONE) return false;  // nobody ever made the atom: no tray
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

TrayStatusItem::TrayStatusItem(QtMenu& menu, QDBusConnection bus)
    : menu_(menu),
      bus_(bus),
      sni_(bus, menu),
      watcher_(QString::fromLatin1(StatusNotifierItem::kWatcher), bus, QDBusServiceWatcher::WatchForOwnerChange) {
    // Connected before the owner is asked for below, so that a change during that call is not
    // lost. The signal tells of changes only, hence the explicit first call of watcherChanged.
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherChanged(newOwner); });
    QString owner;
    if (bus_.isConnected() && bus_.interface()) {
        const QDBusReply<QString> reply =
            bus_.interface()->serviceOwner(QString::fromLatin1(StatusNotifierItem::kWatcher));
        // A name without an owner comes back as an error reply; the owner then stays empty and the
        // tray icon is used.
        if (reply.isValid()) owner = reply.value();
    }
    watcherChanged(owner);
}

// Defined here because the header only forward-declares QtStatusItem, and unique_ptr needs the
// complete type to delete it.
TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::openMenuOnClick() {
    menuAttached_ = true;
    if (fallback_) fallback_->openMenuOnClick();
}

void TrayStatusItem::setPlainTitle(const std::string& text) {
    sni_.setPlainTitle(text);
}

void TrayStatusItem::setTitle(const std::string& text, const TextStyle& style) {
    title_ = std::make_pair(text, style);
    sni_.setTitle(text, style);
    if (fallback_) fallback_->setTitle(text, style);
}

void TrayStatusItem::setTooltip(const std::string& text) {
    tooltip_ = text;
    sni_.setTooltip(text);
    if (fallback_) fallback_->setTooltip(text);
}

bool TrayStatusItem::shown() const {
    // Asks the X server anew whenever no watcher is in use, so the answer can change without any
    // call to this class.
    return watcherPresent_ || xembedTrayPresent();
}

void TrayStatusItem::openMenu() {
    if (fallback_)
        fallback_->openMenu();
    else
        menu_.openBeside(QRect());
}

void TrayStatusItem::watcherChanged(const QString& newOwner) {
    // Numbers each change so that a late lookup can be told apart. If the owner vanishes while
    // lookup 1 is under way, the count becomes 2 and the reply to 1 is dropped instead of bringing
    // the item back.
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
        if (generation != generation_) return;  // the watcher changed again meanwhile
        const QDBusPendingReply<uint> reply = *w;
        QString host;
        if (reply.isValid()) {
            // The kernel cuts comm to 15 characters, so longer program names must be listed in
            // that cut form. If the process or file cannot be read, host stays empty and matches
            // neither default list.
            QFile comm(QStringLiteral("/proc/%1/comm").arg(reply.value()));
            if (comm.open(QIODevice::ReadOnly)) host = QString::fromUtf8(comm.readAll().trimmed());
        }
        useStatusNotifier(host);
    });
}

void TrayStatusItem::useStatusNotifier(const QString& host) {
    const bool was = shown();
    watcherPresent_ = true;
    sni_.setLabelShown(labelHosts.contains(host));
    sni_.dbusMenu().setMarkerReading(firstMarkerHosts.contains(host) ? DBusMenu::MarkerReading::FirstOnly
                                                                     : DBusMenu::MarkerReading::Standard);
    // The label and marker settings come before this, so a new host meets the item already set up
    // for it.
    sni_.announce();
    fallback_.reset();  // the tray icon leaves the XEmbed tray
    // A watcher makes shown() true from here on, so only the earlier state decides whether
    // anything changed.
    if (!was && onShownChanged) onShownChanged();
}

void TrayStatusItem::useTrayIcon() {
    const bool was = shown();
    watcherPresent_ = false;
    sni_.pause();
    // An icon that already stands in is kept; a new one gets the remembered state, and values
    // never set are left alone.
    if (!fallback_) {
        fallback_ = std::make_unique<QtStatusItem>(menu_);
        if (menuAttached_) fallback_->openMenuOnClick();
        if (title_) fallback_->setTitle(title_->first, title_->second);
        if (tooltip_) fallback_->setTooltip(*tooltip_);
    }
    // With an XEmbed tray present, losing the watcher leaves shown() true and no change is
    // reported.
    if (was != shown() && onShownChanged) onShownChanged();
}

}  // namespace glucolamp
