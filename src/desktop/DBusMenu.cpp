/*
 * Turns the application's menu rows into numbered D-Bus menu items and answers a host's calls
 * about them. A refresh builds a fresh list of rows, compares it by id with the exported one,
 * replaces that and then emits the differences, which the adaptor relays to the bus. Layout and
 * property reads are served from the exported list, so they show the state of the last refresh.
 * Clicks go the other way: the adaptor hands them to the menu, which queues the command and
 * refreshes after it has run.
 */
#include "desktop/DBusMenu.h"

#include <QDBusMetaType>
#include <QTimer>
#include <algorithm>

#include "reading/ReadingBounds.h"

namespace glucolamp {

QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuLayoutItem& item) {
    out.beginStructure();
    out << item.id << item.properties;
    out.beginArray(qMetaTypeId<QDBusVariant>());
    // A D-Bus signature cannot contain itself, so each child travels inside a variant. Marshalling
    // that variant comes back to this operator, which writes the tree recursively.
    for (const DBusMenuLayoutItem& child : item.children) out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuLayoutItem& item) {
    in.beginStructure();
    in >> item.id >> item.properties;
    // The target may already hold children, and the loop below only appends.
    item.children.clear();
    in.beginArray();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        const QVariant value = child.variant();
        // A child that came over the bus is still an undecoded argument, and the cast recurses
        // into this operator. A variant that already holds the struct is read directly.
        if (value.canConvert<QDBusArgument>())
            item.children.append(qdbus_cast<DBusMenuLayoutItem>(value.value<QDBusArgument>()));
        else
            item.children.append(value.value<DBusMenuLayoutItem>());
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuItemProperties& item) {
    out.beginStructure();
    // The order of the fields is the wire format: the reading operator below must take them in the
    // same order.
    out << item.id << item.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuItemProperties& item) {
    in.beginStructure();
    in >> item.id >> item.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuItemKeys& item) {
    out.beginStructure();
    out << item.id << item.names;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuItemKeys& item) {
    in.beginStructure();
    in >> item.id >> item.names;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DBusMenuEvent& event) {
    out.beginStructure();
    out << event.id << event.eventId << event.data << event.timestamp;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DBusMenuEvent& event) {
    in.beginStructure();
    in >> event.id >> event.eventId >> event.data >> event.timestamp;
    in.endStructure();
    return in;
}

namespace {

// A command's row has the same id in every layout, whatever rows come and go around it.
constexpr int kCommandIds = 100;

// Ids start at 1 because 0 is the menu's root. The row at index 2 gets id 3, and a command whose
// value is 5 gets 105 wherever it stands. Ids by place stay below 100 for the first 99 rows, and a
// command should stand in one row only, as find() returns the first match.
int idOf(size_t index, const MenuItem& item) {
    if (item.kind == MenuItem::Kind::Action && item.command != Command::None)
        return kCommandIds + static_cast<int>(item.command);
    return 1 + static_cast<int>(index);  // its place among the application's rows
}

// An empty list of names asks for every property; a name the item lacks is left out without an
// error.
QVariantMap only(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty()) return properties;
    QVariantMap out;
    for (const QString& name : names)
        if (properties.contains(name)) out.insert(name, properties.value(name));
    return out;
}

QVariantMap rootProperties() {
    return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
}

}  // namespace

DBusMenu::DBusMenu() {
    // QtDBus can marshal these types only once they are registered with the operators above, so
    // this comes before any call or signal that carries them.
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<DBusMenuItemKeysList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
    // The signals and slots name the lists by their aliases, which the bus looks up by name.
    qRegisterMetaType<DBusMenuItemPropertiesList>("glucolamp::DBusMenuItemPropertiesList");
    qRegisterMetaType<DBusMenuItemKeysList>("glucolamp::DBusMenuItemKeysList");
    qRegisterMetaType<DBusMenuEventList>("glucolamp::DBusMenuEventList");
    // QtDBus looks for adaptors among the children of the exported object, so the parent matters
    // for more than ownership.
    new DBusMenuAdaptor(this);  // the menu owns it
}

DBusMenu::~DBusMenu() = default;

QString DBusMenu::label(const std::string& title, MarkerReading reading) {
    // The host lays its menu out as wide as the longest label: a phrase of the service's may be
    // of any length.
    constexpr std::size_t kMostCharacters = 120;
    // Cut before any marker is added: the limit applies to the title itself, and a doubled "_"
    // cannot be split.
    QString text = QString::fromStdString(cutText(title, kMostCharacters));
    if (reading == MarkerReading::Standard) {
        text.replace(QLatin1Char('_'), QLatin1String("__"));
        return text;
    }
    // The host drops the first "_" that stands before another character: give it one to drop.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('_') && text[i + 1] != QLatin1Char('_')) {
            // "a_b_c" becomes "a__b_c", from which the host drops one "_" and shows the title as
            // it was. A "_" at the very end is left alone, since no character follows it.
            text.insert(i, QLatin1Char('_'));
            break;
        }
    return text;
}

std::vector<DBusMenu::Row> DBusMenu::toRows(const std::vector<MenuItem>& items) const {
    std::vector<Row> out;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        // The index counts the chart too, though it gets no row: with the chart at index 1, a
        // separator at index 2 still has id 3.
        Row row{idOf(i, item), item, {}};
        switch (item.kind) {
            case MenuItem::Kind::Chart: continue;  // a host's menu shows text rows only
            case MenuItem::Kind::Separator:
                row.properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
                break;
            case MenuItem::Kind::Action:
                row.properties.insert(QStringLiteral("label"), label(item.title, reading_));
                row.properties.insert(QStringLiteral("enabled"), item.enabled);
                // A switch carries its toggle state even when off. Another row has the toggle
                // properties only while checked, so unchecking it removes both keys, which
                // refresh() then reports as gone.
                if (item.checked || isSwitch(item.command)) {
                    row.properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
                    row.properties.insert(QStringLiteral("toggle-state"), item.checked ? 1 : 0);
                }
                break;
        }
        out.push_back(std::move(row));
    }
    return out;
}

bool DBusMenu::refresh() {
    if (!rows) return false;
    std::vector<Row> fresh = toRows(rows());
    read_ = true;
    // Only the ids, their order and their number make up the layout; a new label on the same row
    // is a property change.
    const bool sameItems = std::equal(fresh.begin(), fresh.end(), exported_.begin(), exported_.end(),
                                      [](const Row& a, const Row& b) { return a.id == b.id; });
    // The rows that stay say what changed in them even when the layout changes too: a host that
    // reads only the new rows' properties after LayoutUpdated (GNOME Shell's extension) would
    // keep a stale label otherwise.
    DBusMenuItemPropertiesList updated;
    DBusMenuItemKeysList removed;
    for (const Row& row : fresh) {
        // A row with no predecessor is skipped here, since the layout announcement covers it.
        const Row* kept = find(row.id);
        if (!kept) continue;
        const QVariantMap& was = kept->properties;
        const QVariantMap& now = row.properties;
        QVariantMap changed;
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!was.contains(it.key()) || was.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
        // A property that vanished has no new value to send, so its name goes in a list of its
        // own.
        QStringList gone;
        for (auto it = was.begin(); it != was.end(); ++it)
            if (!now.contains(it.key())) gone.append(it.key());
        if (!changed.isEmpty()) updated.append(DBusMenuItemProperties{row.id, changed});
        if (!gone.isEmpty()) removed.append(DBusMenuItemKeys{row.id, gone});
    }
    // The comparison above points into the old list, so it is replaced only now, yet before the
    // signals, so that whoever reads in response gets the new rows.
    exported_ = std::move(fresh);
    const bool propertiesChanged = !updated.isEmpty() || !removed.isEmpty();
    if (propertiesChanged) emit ItemsPropertiesUpdated(updated, removed);
    // The revision counts layout changes only. The first refresh that finds rows makes it 1; until
    // then it is 0, which the adaptor takes as a sign to read the rows.
    if (!sameItems) emit LayoutUpdated(++revision_, 0);
    return propertiesChanged || !sameItems;
}

void DBusMenu::setMarkerReading(MarkerReading reading) {
    if (reading == reading_) return;
    reading_ = reading;
    // Before the first read there are no labels to redo; the first refresh will use the new
    // reading anyway.
    if (read_) refresh();
}

bool DBusMenu::openedJustNow() const {
    // The timer is invalid until a first "opened" event, and its elapsed time means nothing before
    // that.
    return open_ && openedAt_.isValid() && openedAt_.elapsed() < kSameClickMs;
}

// The pointer lasts only until the next refresh, which replaces the list.
const DBusMenu::Row* DBusMenu::find(int id) const {
    const auto it = std::find_if(exported_.begin(), exported_.end(), [id](const Row& row) { return row.id == id; });
    return it == exported_.end() ? nullptr : &*it;
}

bool DBusMenu::contains(int id) const {
    // The root is always known but is not among the exported rows.
    return id == 0 || find(id) != nullptr;
}

DBusMenuLayoutItem DBusMenu::layout(int parentId, int depth, const QStringList& names) {
    ++layoutsRead_;
    if (parentId != 0) {
        const Row* row = find(parentId);
        // Rows have no children, so the depth does not matter here. An unknown id gives an empty
        // item; GetLayout has refused the call by then.
        return row ? DBusMenuLayoutItem{row->id, only(row->properties, names), {}} : DBusMenuLayoutItem{};
    }
    DBusMenuLayoutItem root{0, only(rootProperties(), names), {}};
    // Depth 0 asks for the root alone. Any other value, such as -1 for no limit, gives the same
    // result, as there is just one level below.
    if (depth != 0)
        for (const Row& row : exported_)
            root.children.append(DBusMenuLayoutItem{row.id, only(row.properties, names), {}});
    return root;
}

DBusMenuItemPropertiesList DBusMenu::properties(const QList<int>& ids, const QStringList& names) const {
    DBusMenuItemPropertiesList out;
    if (ids.isEmpty()) {  // all of them
        for (const Row& row : exported_) out.append(DBusMenuItemProperties{row.id, only(row.properties, names)});
        return out;
    }
    // Unknown ids are passed over, so the answer may be shorter than the request.
    for (int id : ids) {
        if (id == 0)
            out.append(DBusMenuItemProperties{0, only(rootProperties(), names)});
        else if (const Row* row = find(id))
            out.append(DBusMenuItemProperties{id, only(row->properties, names)});
    }
    return out;
}

// The result says whether the item is known, not whether anything was done: events other than
// those handled here also return true.
bool DBusMenu::event(int id, const QString& eventId) {
    if (!contains(id)) return false;
    if (id == 0 && eventId == QLatin1String("opened")) {
        open_ = true;
        openedAt_.start();
    } else if (id == 0 && eventId == QLatin1String("closed")) {
        open_ = false;
    } else if (eventId == QLatin1String("clicked")) {
        const Row* row = find(id);
        // A click on the root, a separator, a disabled row or a row without a command is
        // acknowledged but runs nothing.
        if (!row || row->item.kind != MenuItem::Kind::Action || !row->item.enabled ||
            row->item.command == Command::None)
            return true;
        // Copied out because a refresh before the timer fires would invalidate the row.
        const Command command = row->item.command;
        // As a choice in the application's own menu: once the host's call has been answered.
        QTimer::singleShot(0, this, [this, command] {
            if (onCommand) onCommand(command);
            // The command may have changed a check or a label, and the host learns of it here.
            refresh();
        });
    }
    return true;
}

void DBusMenu::refuse(const QString& why) {
    // Outside a bus call there is no message to answer.
    if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, why);
}

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenu* menu) : QDBusAbstractAdaptor(menu), menu_(menu) {
    // Passes on the menu's signals to the adaptor's own of the same name and parameters, which are
    // the ones the bus sends. The two declarations must stay matched.
    setAutoRelaySignals(true);
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayoutItem& layout) {
    if (menu_->revision() == 0) menu_->refresh();  // the first reader finds the rows read
    // The method runs on after a refusal, but QtDBus ignores its return value once an error reply
    // has been sent.
    if (!menu_->contains(parentId)) menu_->refuse(QStringLiteral("no menu item %1").arg(parentId));
    layout = menu_->layout(parentId, recursionDepth, propertyNames);
    return menu_->revision();
}

DBusMenuItemPropertiesList DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                               const QStringList& propertyNames) {
    if (menu_->revision() == 0) menu_->refresh();
    return menu_->properties(ids, propertyNames);
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    if (menu_->revision() == 0) menu_->refresh();
    const DBusMenuItemPropertiesList found = menu_->properties({id}, {name});
    // An empty list means an unknown item; a missing key means a known item without that property.
    if (found.isEmpty() || !found.first().properties.contains(name)) {
        menu_->refuse(QStringLiteral("no property %1 of menu item %2").arg(name).arg(id));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(found.first().properties.value(name));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!menu_->event(id, eventId)) menu_->refuse(QStringLiteral("no menu item %1").arg(id));
}

// Known items are handled even when others in the group are not: with only id 7 unknown among 0
// and 7, the answer is a list holding 7. The call fails only when every item is unknown, and an
// empty group succeeds.
QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList& events) {
    QList<int> unknown;
    for (const DBusMenuEvent& event : events)
        if (!menu_->event(event.id, event.eventId)) unknown.append(event.id);
    if (!events.isEmpty() && unknown.size() == events.size())
        menu_->refuse(QStringLiteral("none of the menu items is known"));
    return unknown;
}

bool DBusMenuAdaptor::AboutToShow(int id) {
    // Only the root opens a menu; it is read afresh from the state.
    return id == 0 && menu_->refresh();
}

// Only the root can need an update. Ids are checked in turn, so those after a 0 are looked up in
// the refreshed rows.
QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updates;
    for (int id : ids) {
        if (!menu_->contains(id))
            idErrors.append(id);
        else if (id == 0 && menu_->refresh())
            updates.append(id);
    }
    return updates;
}

}  // namespace glucolamp
