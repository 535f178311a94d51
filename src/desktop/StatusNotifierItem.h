#pragma once

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <string>

#include "desktop/DBusMenu.h"
#include "platform/Types.h"

namespace glucolamp {

// One image of an icon as the StatusNotifierItem protocol carries it: ARGB32, 8 bits a
// channel, in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

// The item's tooltip: an icon name, icon images, a title and a text that hosts read as markup.
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

QDBusArgument& operator<<(QDBusArgument& out, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& in, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& out, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& in, SniToolTip& tip);

}  // namespace glucolamp

Q_DECLARE_METATYPE(glucolamp::SniPixmap)
Q_DECLARE_METATYPE(glucolamp::SniToolTip)

namespace glucolamp {

class QtMenu;

// The application's item in a StatusNotifierItem host (the tray of XFCE, Plasma, waybar, the
// AppIndicator extension of GNOME Shell): the object /StatusNotifierItem under the bus name
// org.kde.StatusNotifierItem-<pid>-1, announced to org.kde.StatusNotifierWatcher, with its menu's
// rows as a D-Bus menu (/MenuBar, the Menu property) that hosts show themselves.
// Supports:
// - the title as the XAyatanaLabel and as the icon's accessible description, with a guide of the
//   widest usual title;
// - the icon as images drawn for each usual size (16 to 64 px, and their doubles on a 2x screen):
//   the value as the tray icon shows it, or only the state's colour where the host shows the
//   label beside the icon;
// - the tooltip as escaped text under the title "Glucolamp";
// - Activate and ContextMenu pop the application's menu with the chart up at the point the host
//   gives (at the pointer for 0, 0); not an Activate that comes with the click that has just
//   opened the host's own menu of the rows (GNOME Shell's extension counts clicks itself: it opens
//   the D-Bus menu on a click's press and calls Activate on its release until it has seen an
//   Activate answered);
// - every change announced with its signal (NewIcon, NewToolTip, XAyatanaNewLabel); a change in
//   the first seconds after registering announced once more when they have passed, as a host
//   still setting the item up may miss it (GNOME Shell's AppIndicator extension keeps the first
//   icon);
// - hosts that lose the item while setting it up get it back: when no host has read the D-Bus
//   menu by the end of the settling time after a registration, the item sends its Id and Menu
//   once more (PropertiesChanged), which refills a host that dropped them (GNOME Shell's
//   AppIndicator extension forgets both when the item's name appears after it has read them, and
//   can read neither again: the item then shows without its menu); and an item the watcher
//   unregisters while it is still up registers again, at most kMostReRegistrations times in
//   kReRegistrationWindowMs (that extension drops the item when it could not read them);
// - a changed tooltip (the status text, also the menu's first row) refreshes the D-Bus menu;
// - calls to the watcher never block: a hung panel cannot freeze the application;
// - ItemIsMenu false: hosts that read it (Plasma, XFCE, waybar) call Activate on a left click and
//   show the D-Bus menu on a right click.
// Does not support: attention and overlay icons, scrolling and the secondary activation (both
// accepted and ignored).
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/StatusNotifierItem";
    static constexpr const char* kInterface = "org.kde.StatusNotifierItem";
    static constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
    static constexpr const char* kId = "org.glucolamp.Glucolamp";
    // The widest title in everyday use, for hosts that reserve the label's room ahead.
    static constexpr const char* kLabelGuide = "88,8→·88м";
    // How long after registering a host may still miss a change.
    static constexpr int kSettleMs = 4000;
    // Registering again after the watcher dropped the item: a moment later, a few times at most.
    static constexpr int kReRegisterDelayMs = 500;
    static constexpr int kMostReRegistrations = 3;
    static constexpr int kReRegistrationWindowMs = 60000;

    StatusNotifierItem(QDBusConnection bus, QtMenu& menu);
    ~StatusNotifierItem() override;

    // Takes the bus name and exports the object; false when the bus refused either.
    bool publish();
    // Announces the item to the watcher (again after a panel restarted); the answer is not awaited.
    void announce();
    // Stops drawing for the host until the next announce (the tray icon stands in meanwhile).
    void pause();
    bool published() const { return published_; }
    void setSettleInterval(int ms) { settle_.setInterval(ms); }
    QString serviceName() const { return serviceName_; }

    // The label's text from the next setTitle on, else the title's: the label is text without
    // colour, and the plain title says in words when the reading is old.
    void setPlainTitle(const std::string& text);
    void setTitle(const std::string& text, const TextStyle& style);
    void setTooltip(const std::string& text);
    // Whether the host shows the label beside the icon; the icon then carries only the colour.
    void setLabelShown(bool shown);
    bool labelShown() const { return labelShown_; }

    // What the properties hold.
    QString label() const { return label_; }
    const SniPixmaps& pixmaps() const { return pixmaps_; }
    SniToolTip toolTip() const;

    // The pixel sizes drawn for a screen of that device pixel ratio.
    static QList<int> iconSizes(double devicePixelRatio);
    // An image as the protocol carries it.
    static SniPixmap toPixmap(const QImage& image);

    // A point as hosts give it (the screen's device pixels, as X11 counts them) in the
    // application's coordinates, which a scaled screen (QT_SCALE_FACTOR, a 2x screen) divides.
    static QPoint fromDevicePixels(QPoint point);

    // For the adaptor; the point in device pixels.
    void popMenu(int x, int y);
    void activate(int x, int y);

    // The menu's rows as hosts read them over D-Bus.
    DBusMenu& dbusMenu() { return dbusMenu_; }

signals:
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewTitle();
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private slots:
    void watcherDropped(const QString& service);

private:
    void redrawIcon();
    void announceAgain();
    void resendBasics();

    QDBusConnection bus_;
    QtMenu& menu_;
    DBusMenu dbusMenu_;
    QString serviceName_;
    bool published_ = false;
    bool active_ = false;
    QTimer settle_;
    bool changedWhileSettling_ = false;
    unsigned layoutsReadAtRegistration_ = 0;
    QElapsedTimer clock_;
    QList<qint64> reRegistrations_;  // when, on clock_ (ms)
    bool labelShown_ = false;
    std::optional<std::pair<std::string, TextStyle>> title_;
    std::optional<std::string> plainTitle_;
    QString label_;
    QString tooltip_;
    SniPixmaps pixmaps_;
};

// The org.kde.StatusNotifierItem interface of a StatusNotifierItem, as the bus sees it.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(glucolamp::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(glucolamp::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(glucolamp::SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(glucolamp::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)
    Q_PROPERTY(QString IconAccessibleDesc READ label)
    Q_PROPERTY(QString AttentionAccessibleDesc READ empty)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QString::fromLatin1(StatusNotifierItem::kId); }
    QString title() const { return QStringLiteral("Glucolamp"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    SniPixmaps iconPixmap() const { return item_->pixmaps(); }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const { return item_->toolTip(); }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QString::fromLatin1(DBusMenu::kPath)); }
    QString label() const { return item_->label(); }
    QString labelGuide() const { return QString::fromUtf8(StatusNotifierItem::kLabelGuide); }
    uint orderingIndex() const { return 0; }

public slots:
    void ContextMenu(int x, int y);
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);
    void ProvideXdgActivationToken(const QString& token);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    StatusNotifierItem* item_;
};

}  // namespace glucolamp
