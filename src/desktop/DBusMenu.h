#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <string>
#include <vector>

#include "platform/StatusArea.h"

namespace glucolamp {

// One item of a com.canonical.dbusmenu layout: (ia{sv}av), each child a variant of the same.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// An item's properties, as GetGroupProperties and ItemsPropertiesUpdated carry them: (ia{sv}).
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// The names of an item's properties that are gone: (ias).
struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// One event of EventGroup: (isvu).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuItemKeys& item);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuItemKeys& item);
QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuEvent& event);

}  // namespace glucolamp

Q_DECLARE_METATYPE(glucolamp::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(glucolamp::DBusMenuItemProperties)
Q_DECLARE_METATYPE(glucolamp::DBusMenuItemKeys)
Q_DECLARE_METATYPE(glucolamp::DBusMenuEvent)

namespace glucolamp {

// The status menu's rows as a com.canonical.dbusmenu object (/MenuBar), for hosts that show an
// item's menu themselves: GNOME Shell's AppIndicator extension on a left or right click,
// Plasma, XFCE's panel and waybar on a right click.
// Supports:
// - the rows of the application's own menu but the chart (a host draws text rows only): the
//   status line (disabled), the switches with their checks, the commands, separators;
// - labels shown literally ("_", the protocol's mnemonic marker, is doubled; "&" means nothing
//   there);
// - the rows read again before every opening (AboutToShow) and whenever refresh() is called; a
//   changed set of rows announced with LayoutUpdated, changed labels, checks or enabled flags with
//   ItemsPropertiesUpdated;
// - a row clicked in the host's menu runs onCommand on the next turn of the event loop, as a
//   choice in the application's menu does;
// - stable item ids: a command's row keeps its id however the rows around it change.
// Does not support: icons, submenus, shortcuts, ItemActivationRequested (never sent).
class DBusMenu : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/MenuBar";
    static constexpr const char* kInterface = "com.canonical.dbusmenu";
    // A host that opened its menu on the press of a click and calls Activate on its release does
    // so within this time (GNOME Shell's extension where it counts clicks itself, until it knows
    // that the item answers Activate).
    static constexpr int kSameClickMs = 1000;

    // How the host reads "_" in a label.
    enum class MarkerReading {
        Standard,   // as the protocol says: "_" marks the next character, "__" is one "_"
        FirstOnly,  // GNOME Shell's extension: only the first "_" before another character is dropped
    };

    DBusMenu();
    ~DBusMenu() override;

    // The rows as they are now (the App's menuRows); read at every refresh.
    std::function<std::vector<MenuItem>()> rows;
    // A row chosen in the host's menu (the App's perform).
    std::function<void(Command)> onCommand;

    // Reads the rows again and tells the hosts what changed; true when anything did.
    bool refresh();
    void setMarkerReading(MarkerReading reading);
    // Whether a host opened this menu within kSameClickMs and has not closed it since.
    bool openedJustNow() const;
    // How many times a host has read the layout.
    unsigned layoutsRead() const { return layoutsRead_; }

    // A title as a dbusmenu label that the host shows literally.
    static QString label(const std::string& title, MarkerReading reading = MarkerReading::Standard);

    // What the adaptor serves.
    uint revision() const { return revision_; }
    DBusMenuLayoutItem layout(int parentId, int depth, const QStringList& names);
    DBusMenuItemPropertiesList properties(const QList<int>& ids, const QStringList& names) const;
    bool contains(int id) const;
    // A host's event; false when the item is unknown.
    bool event(int id, const QString& eventId);
    // Answers the call being served with InvalidArgs (the bus sets the call's context on this
    // object, not on its adaptor).
    void refuse(const QString& why);

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemsPropertiesUpdated(const glucolamp::DBusMenuItemPropertiesList& updated,
                                const glucolamp::DBusMenuItemKeysList& removed);
    void ItemActivationRequested(int id, uint timestamp);

private:
    struct Row {
        int id = 0;
        MenuItem item;
        QVariantMap properties;
    };
    std::vector<Row> toRows(const std::vector<MenuItem>& items) const;
    const Row* find(int id) const;

    std::vector<Row> exported_;
    uint revision_ = 0;
    bool read_ = false;
    MarkerReading reading_ = MarkerReading::Standard;
    bool open_ = false;
    QElapsedTimer openedAt_;
    unsigned layoutsRead_ = 0;
};

// The com.canonical.dbusmenu interface of a DBusMenu, as the bus sees it. Unknown items are
// answered with InvalidArgs.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(DBusMenu* menu);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   glucolamp::DBusMenuLayoutItem& layout);
    glucolamp::DBusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const glucolamp::DBusMenuEventList& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemsPropertiesUpdated(const glucolamp::DBusMenuItemPropertiesList& updatedProps,
                                const glucolamp::DBusMenuItemKeysList& removedProps);
    void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenu* menu_;
};

}  // namespace glucolamp
