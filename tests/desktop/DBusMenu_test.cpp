/*
 * Publishes the status item with its D-Bus menu on a private bus and plays the host over a second
 * connection: it reads layouts and properties, sends events and logs the menu's signals. Behind
 * the menu stands a real App on a fake platform, so a click travels from Event through onCommand
 * to App::perform and shows up in the fake's state. Host and item share one thread, so calls keep
 * the event loop running while they wait, and later effects are awaited with spinUntil. The tests
 * find several rows by position, such as 2 for notifications and 9 for the account, so a new or
 * moved row shifts those indices.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QRegularExpression>
#include <atomic>
#include <optional>

#include "app/App.h"
#include "desktop/DBusMenu.h"
#include "desktop/QtMenu.h"
#include "desktop/QtTestApp.h"
#include "desktop/StatusNotifierItem.h"
#include "fake/FakePlatform.h"
#include "support/PrivateBus.h"

namespace glucolamp {
namespace {

// Qt hands back the existing connection when a name is used twice, so the counter keeps the two
// ends of a test, and successive tests, on separate connections.
QDBusConnection connectTo(const std::string& address) {
    static std::atomic<int> serial{0};
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("dbusmenu-test-%1").arg(serial.fetch_add(1)));
}

// What a host that follows the protocol shows for a label: "__" is one "_", a single "_" marks
// the next character and is not shown.
QString shownByTheProtocol(const QString& label) {
    // "a__b_c" comes out as "a_bc": the pair gives one underscore, the single one vanishes. A
    // single underscore at the end vanishes too.
    QString out;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('_')) {
            if (i + 1 < label.size() && label[i + 1] == QLatin1Char('_')) {
                out += QLatin1Char('_');
                // Skips the second half of the pair, which would otherwise be read as a marker of
                // its own.
                ++i;
            }
            continue;
        }
        out += label[i];
    }
    return out;
}

// What GNOME Shell's AppIndicator extension shows: label.replace(/_([^_])/, '$1').
QString shownByGnomeShell(QString label) {
    // QString::replace replaces every match, while the JavaScript call without the g flag replaces
    // the first one; the ^ anchor limits this to one match as well. The lazy group stops at the
    // first underscore followed by another character, so "a__b__c" becomes "a_b__c".
    return label.replace(
        QRegularExpression(QStringLiteral("^(.*?)_([^_])"), QRegularExpression::DotMatchesEverythingOption),
        QStringLiteral("\\1\\2"));
}

// The signals the host's end of the bus got from the menu.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // In order of arrival and never cleared, so a test that waits for new signals has to note the
    // count beforehand.
    std::vector<QDBusMessage> messages;
    size_t count(const QString& member) const {
        return std::count_if(messages.begin(), messages.end(), [&](const auto& m) { return m.member() == member; });
    }
public slots:
    // A slot that takes the whole message can receive signals of differing signatures. The
    // string-based connect in SetUp finds it through the moc output included at the end.
    void record(const QDBusMessage& message) { messages.push_back(message); }
};

// One row as the host reads it.
struct HostRow {
    int id = 0;
    QVariantMap properties;
    // A row without a label reads as an empty string.
    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
};

class DBusMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().empty());
        // The callbacks are in place before publish() puts the item on the bus, so the first call
        // from a host already finds them.
        menu.rows = [this] { return app->menuRows(); };
        menu.onCommand = [this](Command command) { app->perform(command); };
        ASSERT_TRUE(item.publish());
        // Subscribed before a test makes its first call, so signals caused by the test itself are
        // not missed.
        for (const char* member : {"LayoutUpdated", "ItemsPropertiesUpdated"})
            ASSERT_TRUE(host.connect(item.serviceName(), QStringLiteral("/MenuBar"),
                                     QStringLiteral("com.canonical.dbusmenu"), QString::fromLatin1(member), &log,
                                     SLOT(record(QDBusMessage))));
    }
    // The Activate test ends with the menu open.
    void TearDown() override { qtMenu.widget().hide(); }

    // The defaults address the menu; the item itself and the standard Properties interface need
    // the path and interface given. A failure or a timeout after five seconds comes back as an
    // ErrorMessage, which the caller has to check.
    QDBusMessage call(const char* method, const QVariantList& args, const char* path = "/MenuBar",
                      const char* interface = "com.canonical.dbusmenu") {
        QDBusMessage message = QDBusMessage::createMethodCall(item.serviceName(), QString::fromLatin1(path),
                                                              QString::fromLatin1(interface), method);
        message.setArguments(args);
        // The item answers from this thread's event loop, which the call keeps running.
        return host.call(message, QDBus::BlockWithGui, 5000);
    }
    // The root's children, as GetLayout gives them; the revision too.
    std::vector<HostRow> layout(uint* revision = nullptr, const QStringList& names = {}) {
        // Parent 0 is the root, depth -1 asks for the whole tree, and an empty name list asks for
        // all properties.
        const QDBusMessage reply = call("GetLayout", {0, -1, names});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.signature(), QStringLiteral("u(ia{sv}av)"));
        // ASSERT can't be used in a function that returns a value, so an error reply is reported
        // above and leaves here before its missing arguments are indexed.
        if (reply.arguments().size() != 2) return {};
        if (revision) *revision = reply.arguments()[0].toUInt();
        // Qt delivers the nested structure still marshalled, and the cast unpacks it.
        const auto root = qdbus_cast<DBusMenuLayoutItem>(reply.arguments()[1].value<QDBusArgument>());
        EXPECT_EQ(root.id, 0);
        std::vector<HostRow> rows;
        for (const DBusMenuLayoutItem& child : root.children) rows.push_back(HostRow{child.id, child.properties});
        return rows;
    }
    // Reads a fresh layout on each call and compares labels as sent, that is with underscores
    // doubled.
    std::optional<HostRow> rowLabelled(const QString& label) {
        for (const HostRow& row : layout())
            if (row.label() == label) return row;
        return std::nullopt;
    }
    void click(int id) {
        // The data has to be wrapped in QDBusVariant to go out as a variant, which the protocol's
        // signature asks for; a bare 0 would be sent as an integer. The value and the zero
        // timestamp are fillers.
        const QDBusMessage reply =
            call("Event", {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    void signIn(const std::string& email) {
        fake.settings.setEmail(email);
        fake.settings.setToken("token");
        app->refresh();  // the App knows the account from a poll's keyring read
        fake.settle();
    }

    // Members are built in this order and destroyed in reverse. The application object comes
    // before the widgets of the menu, the bus before its connections, and the item after the
    // connection and menu it is given. The log goes first at the end, which also ends its signal
    // subscriptions.
    QApplication& qapp = test::qtApp();
    test::PrivateBus bus;
    QDBusConnection connection = connectTo(bus.address());
    QDBusConnection host = connectTo(bus.address());
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
    QtMenu qtMenu;
    StatusNotifierItem item{connection, qtMenu};
    DBusMenu& menu = item.dbusMenu();
    SignalLog log;
};

// No check value means the row must not carry a toggle at all. For separators the enabled flag is
// not compared.
struct ExpectedRow {
    const char* label;  // nullptr: a separator
    std::optional<int> check;
    bool enabled;
};

TEST_F(DBusMenuTest, TheHostReadsTheRowsOfTheMenuWithTheirChecksAndEnabledFlags) {
    // Holds both "_" and "&" to show that the first is escaped in a label and the second is left
    // alone.
    signIn("ivan_petrov&co@example.org");
    fake.settings.setShowBadge(false);
    fake.settings.setBadgeLocked(true);

    const QDBusMessage menuPath = call("Get", {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")},
                                       "/StatusNotifierItem", "org.freedesktop.DBus.Properties");
    // value(0) on an error reply gives an invalid variant, so a failed call ends in an empty path
    // and a failed expectation, not in an index out of range.
    EXPECT_EQ(menuPath.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path(),
              QStringLiteral("/MenuBar"));
    const QDBusMessage version = call("Get", {QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Version")},
                                      "/MenuBar", "org.freedesktop.DBus.Properties");
    EXPECT_EQ(version.arguments().value(0).value<QDBusVariant>().variant().toUInt(), 3u);

    // The status text is taken from the App itself. It needs a named string because the table
    // below keeps a pointer into it.
    const std::string status = app->menuRows()[0].title;
    const std::vector<ExpectedRow> expected{
        {status.c_str(), std::nullopt, false},
        {nullptr, std::nullopt, true},
        {"Уведомления на компьютере", 1, true},
        {"Плашка на экране", 0, true},
        {"Закрепить плашку", 1, false},  // no badge on screen to lock
        {nullptr, std::nullopt, true},
        {"Обновить", std::nullopt, true},
        {"Открыть личный кабинет", std::nullopt, true},
        {"Запускать при входе", 0, true},
        {"Выйти (ivan__petrov&co@example.org)", std::nullopt, true},  // "_" doubled, "&" as it is
        {nullptr, std::nullopt, true},
        {"Выход", std::nullopt, true},
    };
    const std::vector<HostRow> rows = layout();
    // Must stop the test on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(rows.size(), expected.size()) << "the rows of the application's menu but the chart";
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantMap& p = rows[i].properties;
        if (!expected[i].label) {
            EXPECT_EQ(p.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
            continue;
        }
        EXPECT_EQ(rows[i].label().toStdString(), expected[i].label);
        // The protocol lets a menu leave out "enabled" when it is true, hence the default.
        EXPECT_EQ(p.value(QStringLiteral("enabled"), true).toBool(), expected[i].enabled);
        if (expected[i].check) {
            EXPECT_EQ(p.value(QStringLiteral("toggle-type")).toString(), QStringLiteral("checkmark"));
            // A bool would also convert to 0 or 1 in the next check, so the type on the wire is
            // tested separately.
            EXPECT_EQ(p.value(QStringLiteral("toggle-state")).metaType(), QMetaType::fromType<int>());
            EXPECT_EQ(p.value(QStringLiteral("toggle-state")).toInt(), *expected[i].check);
        } else {
            EXPECT_FALSE(p.contains(QStringLiteral("toggle-type")));
        }
    }

    // What a host asks for the items it has not seen (GNOME Shell reads the layout with the
    // types only, then the properties of each new item).
    const std::vector<HostRow> types = layout(nullptr, {QStringLiteral("type")});
    ASSERT_EQ(types.size(), rows.size());
    EXPECT_FALSE(types[2].properties.contains(QStringLiteral("label")));
    // The ids are asked for out of menu order, and the reply is expected in the order of the
    // request. The typed list is sent as an array of integers, whereas a QVariantList would become
    // an array of variants.
    const QDBusMessage group = call("GetGroupProperties", {QVariant::fromValue(QList<int>{rows[9].id, rows[2].id}),
                                                           QStringList{QStringLiteral("label")}});
    ASSERT_EQ(group.signature(), QStringLiteral("a(ia{sv})"));
    const auto found = qdbus_cast<DBusMenuItemPropertiesList>(group.arguments()[0].value<QDBusArgument>());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].id, rows[9].id);
    EXPECT_EQ(found[0].properties.value(QStringLiteral("label")).toString(),
              QStringLiteral("Выйти (ivan__petrov&co@example.org)"));
    // Just the requested label, although this row has a toggle as well.
    EXPECT_EQ(found[1].properties.size(), 1);
    const QDBusMessage one = call("GetProperty", {rows[2].id, QStringLiteral("toggle-state")});
    EXPECT_EQ(one.arguments().value(0).value<QDBusVariant>().variant().toInt(), 1);
    // No row has the id 4242, so both calls must fail instead of answering with empty data.
    EXPECT_EQ(call("GetProperty", {4242, QStringLiteral("label")}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(call("GetLayout", {4242, -1, QStringList{}}).type(), QDBusMessage::ErrorMessage);
}

TEST_F(DBusMenuTest, AboutToShowReadsTheRowsAgainFromTheState) {
    uint first = 0;
    const std::vector<HostRow> before = layout(&first);
    ASSERT_EQ(before.size(), 12u);
    EXPECT_EQ(before[9].label(), QStringLiteral("Войти…"));
    EXPECT_EQ(before[2].properties.value(QStringLiteral("toggle-state")).toInt(), 1);
    // The reply says whether the host has to read the menu again. The layout read above has
    // brought it up to date, so the answer is no.
    EXPECT_FALSE(call("AboutToShow", {0}).arguments().value(0).toBool()) << "nothing changed";

    // A setting changed elsewhere (the application's own menu, the settings file).
    fake.settings.setNotify(false);
    EXPECT_TRUE(call("AboutToShow", {0}).arguments().value(0).toBool());
    // The signal reaches the log through the event loop and may come later than the reply.
    ASSERT_TRUE(test::spinUntil([&] { return log.count(QStringLiteral("ItemsPropertiesUpdated")) == 1; }));
    const auto updated =
        qdbus_cast<DBusMenuItemPropertiesList>(log.messages.back().arguments()[0].value<QDBusArgument>());
    // The update carries the changed row alone, and of that row the changed property alone.
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].id, before[2].id);
    EXPECT_EQ(updated[0].properties, (QVariantMap{{QStringLiteral("toggle-state"), 0}}));
    uint second = 0;
    EXPECT_EQ(layout(&second)[2].properties.value(QStringLiteral("toggle-state")).toInt(), 0);
    EXPECT_EQ(second, first) << "the same items: the layout's revision stays";

    // Signed in: the account row is another item, so the layout changes.
    const size_t layouts = log.count(QStringLiteral("LayoutUpdated"));
    const size_t updates = log.messages.size();
    signIn("a@b.c");
    // One known and one unknown id: the first list of the reply names the menus that need an
    // update, the second the ids that were not found.
    const QDBusMessage shown = call("AboutToShowGroup", {QVariant::fromValue(QList<int>{0, 4242})});
    ASSERT_EQ(shown.arguments().size(), 2);
    EXPECT_EQ(qdbus_cast<QList<int>>(shown.arguments()[0]), QList<int>{0});
    EXPECT_EQ(qdbus_cast<QList<int>>(shown.arguments()[1]), QList<int>{4242});
    ASSERT_TRUE(test::spinUntil([&] { return log.count(QStringLiteral("LayoutUpdated")) > layouts; }));
    uint third = 0;
    const std::vector<HostRow> after = layout(&third);
    EXPECT_GT(third, second);
    EXPECT_EQ(after[9].label(), QStringLiteral("Выйти (a@b.c)"));
    // A new id tells the host that this is a different item, not the old one with a new label.
    EXPECT_NE(after[9].id, before[9].id);
    EXPECT_EQ(after[2].id, before[2].id) << "the other rows keep their ids";
    // A row that stays and changed with the layout is announced too: a host that reads only the
    // new rows after LayoutUpdated would show its old label.
    ASSERT_NE(after[0].label(), before[0].label());
    // Searches everything logged since before the sign-in, because the new label may come in any
    // of those messages.
    bool statusAnnounced = false;
    for (size_t i = updates; i < log.messages.size(); ++i)
        if (log.messages[i].member() == QLatin1String("ItemsPropertiesUpdated"))
            for (const auto& row :
                 qdbus_cast<DBusMenuItemPropertiesList>(log.messages[i].arguments()[0].value<QDBusArgument>()))
                statusAnnounced =
                    statusAnnounced ||
                    (row.id == after[0].id && row.properties.value(QStringLiteral("label")) == after[0].label());
    EXPECT_TRUE(statusAnnounced);
}

// The label is the text as sent to the host; done() looks for the effect in the fake platform.
struct ClickCase {
    const char* label;
    std::function<bool(fake::FakePlatform&)> done;
};

TEST_F(DBusMenuTest, AClickedRowRunsItsCommandAsTheApplicationsMenuDoes) {
    fake.settings.setUrl("https://cabinet.example.org/x_y");
    // The cases share one fixture and run in this order, each on the state the previous one left.
    // Both switches start on, so one click turns each off. The browser check compares the whole
    // list, so the page must open exactly once and with its underscore intact.
    const std::vector<ClickCase> cases{
        {"Уведомления на компьютере", [](auto& f) { return !f.settings.notify(); }},
        {"Плашка на экране", [](auto& f) { return !f.settings.showBadge(); }},
        {"Открыть личный кабинет",
         [](auto& f) { return f.browser.opened == std::vector<std::string>{"https://cabinet.example.org/x_y"}; }},
        {"Выход", [](auto& f) { return f.application.terminated; }},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto row = rowLabelled(QString::fromUtf8(c.label));
        ASSERT_TRUE(row);
        click(row->id);
        // The reply to Event doesn't prove that the command has run, so the effect is awaited.
        EXPECT_TRUE(test::spinUntil([&] { return c.done(fake); }));
    }
    // The host's menu shows the effect at once, without asking first.
    ASSERT_TRUE(test::spinUntil([&] { return log.count(QStringLiteral("ItemsPropertiesUpdated")) >= 2; }));
    const std::vector<HostRow> rows = layout();
    EXPECT_EQ(rows[2].properties.value(QStringLiteral("toggle-state")).toInt(), 0);
    EXPECT_EQ(rows[3].properties.value(QStringLiteral("toggle-state")).toInt(), 0);
    EXPECT_FALSE(rows[4].properties.value(QStringLiteral("enabled")).toBool()) << "no badge: the lock is greyed out";

    // A greyed-out row and the status line do nothing; an unknown item is an error.
    click(rows[4].id);
    click(rows[0].id);
    const auto notify = rows[2].id;
    // Serves as a fence: the clicks are sent in order, so once notifications are back on, the two
    // before it have been dealt with and the lock check below means something.
    click(notify);
    ASSERT_TRUE(test::spinUntil([&] { return fake.settings.notify(); }));
    EXPECT_FALSE(fake.settings.badgeLocked());
    EXPECT_EQ(call("Event", {4242, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}).type(),
              QDBusMessage::ErrorMessage);
}

TEST_F(DBusMenuTest, ActivateRightAfterTheHostOpenedItsMenuOpensNoSecondMenu) {
    // The fixture fills the D-Bus side alone, so the application's own menu gets a row here.
    qtMenu.onAboutToOpen = [this] {
        qtMenu.removeAll();
        qtMenu.append(MenuItem{MenuItem::Kind::Action, "Обновить", Command::Refresh, false, true});
    };
    auto activate = [&] { call("Activate", {300, 200}, "/StatusNotifierItem", "org.kde.StatusNotifierItem"); };
    // Id 0 is the root, so the event concerns the menu as a whole and not a row.
    auto event = [&](const char* id) {
        call("Event", {0, QString::fromLatin1(id), QVariant::fromValue(QDBusVariant(0)), 0u});
    };
    // GNOME Shell's extension on a click, until it knows the item answers Activate: the press
    // opens the D-Bus menu, the release calls Activate.
    event("opened");
    activate();
    layout();  // one more round trip: the Activate has been handled
    EXPECT_FALSE(qtMenu.widget().isVisible());
    // Once the host's menu has closed, Activate opens the application's menu.
    event("closed");
    activate();
    // Also shows that the earlier Activate was held back by the open menu and not ignored for some
    // other reason.
    EXPECT_TRUE(test::spinUntil([&] { return qtMenu.widget().isVisible(); }));
}

struct LabelCase {
    const char* title;
    const char* standard;  // the label for hosts that follow the protocol
};

// The first reading is checked as an exact string and by what a host shows, the second by what is
// shown alone. One label can't serve both: "a__b__c" appears as "a_b_c" by the protocol but as
// "a_b__c" in GNOME Shell, and "trailing__" would keep both underscores there.
TEST(DBusMenuLabel, EveryHostShowsTheTitleLiterally) {
    const std::vector<LabelCase> cases{
        {"Обновить", "Обновить"},
        {"Выйти (ivan_petrov@example.org)", "Выйти (ivan__petrov@example.org)"},
        {"a_b_c", "a__b__c"},
        {"__init__", "____init____"},
        {"trailing_", "trailing__"},
        {"_", "__"},
        {"&&_& <b>x</b>", "&&__& <b>x</b>"},
        {"", ""},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QString::fromUtf8(c.title);
        const QString standard = DBusMenu::label(c.title);
        EXPECT_EQ(standard, QString::fromUtf8(c.standard));
        EXPECT_EQ(shownByTheProtocol(standard), title);
        EXPECT_EQ(shownByGnomeShell(DBusMenu::label(c.title, DBusMenu::MarkerReading::FirstOnly)), title);
    }
}

}  // namespace
}  // namespace glucolamp

#include "DBusMenu_test.moc"
