#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTextDocument>
#include <atomic>
#include <optional>

#include "desktop/LiteralToolTip.h"
#include "desktop/QtMenu.h"
#include "desktop/QtTestApp.h"
#include "desktop/StatusItemChooser.h"
#include "desktop/XEmbedTrayIcon.h"
#include "reading/DisplayState.h"
#include "support/PrivateBus.h"
#include "support/SniWatcherRecorder.h"

namespace glucolamp {
namespace {

using nlohmann::json;

// Another process's progress: runs the event loop (which serves the item's calls) until the
// condition holds, within a bound for a broken case.
bool spinFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(15000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QDBusConnection connectTo(const std::string& address) {
    static std::atomic<int> serial{0};
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("sni-test-%1").arg(serial.fetch_add(1)));
}

// The properties as the host read them after its last event of that kind.
std::optional<json> propertiesAfter(const test::SniWatcherRecorder& host, const std::string& after, size_t from = 0) {
    std::optional<json> found;
    const auto events = host.events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].value("event", "") == "properties" && events[i].value("after", "") == after)
            found = events[i]["props"];
    return found;
}

size_t countOf(const test::SniWatcherRecorder& host, const std::string& event) {
    size_t n = 0;
    for (const auto& e : host.events()) n += e.value("event", "") == event;
    return n;
}

QImage imageOf(const json& pixmap) {
    const int w = pixmap[0], h = pixmap[1];
    const QByteArray argb = QByteArray::fromBase64(QByteArray::fromStdString(pixmap[2].get<std::string>()));
    QImage image(w, h, QImage::Format_ARGB32);
    if (argb.size() != qsizetype(w) * h * 4) return {};
    const auto* p = reinterpret_cast<const uchar*>(argb.constData());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
    return image;
}

// The ink's colour: the lightest opaque pixel that stands out from the dark plate.
QColor inkOf(const QImage& image) {
    QColor best(0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 200 && c.valueF() > best.valueF()) best = c;
        }
    return best;
}

class StatusNotifierItemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().empty()); }
    void TearDown() override { menu.widget().hide(); }

    std::unique_ptr<test::SniWatcherRecorder> startHost() {
        auto host = std::make_unique<test::SniWatcherRecorder>(bus.address());
        EXPECT_TRUE(host->ready());
        return host;
    }
    // Until the item has registered with the host and the host has read it.
    static bool registered(const test::SniWatcherRecorder& host) {
        return spinFor([&] { return propertiesAfter(host, "registered").has_value(); });
    }

    QApplication& app = test::qtApp();
    test::PrivateBus bus;
    QDBusConnection connection = connectTo(bus.address());
    QtMenu menu;
};

struct ReadingCase {
    const char* name;
    const char* title;
    DisplayState state;
    std::function<bool(const QColor&)> inkLooksRight;
};

TEST_F(StatusNotifierItemTest, EachReadingReachesTheHostWithItsSignalsLabelAndIcon) {
    auto host = startHost();
    StatusItemChooser item(menu, connection);
    ASSERT_TRUE(registered(*host));
    // The item registered under its own per-process name.
    const auto registered = host->events()[0];
    EXPECT_EQ(registered.value("service", ""), item.statusNotifier().serviceName().toStdString());

    const std::vector<ReadingCase> cases{
        {"normal", "5,4→", DisplayState::Normal,
         [](const QColor& c) {
             return std::min({c.red(), c.green(), c.blue()}) > 200;
         }},
        {"low", "3,1↓", DisplayState::Low, [](const QColor& c) { return c.red() > 200 && c.green() < 150; }},
        {"stale", "5,4→·12м", DisplayState::Stale,
         [](const QColor& c) { return c.valueF() < 0.75 && c.valueF() > 0.3 && c.saturationF() < 0.2; }},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = host->events().size();
        item.setTitle(c.title, titleStyle(c.state));
        ASSERT_TRUE(spinFor([&] {
            return propertiesAfter(*host, "XAyatanaNewLabel", from) && propertiesAfter(*host, "NewIcon", from);
        }));
        const auto events = host->events();
        const auto label = std::find_if(events.begin() + long(from), events.end(),
                                        [](const json& e) { return e["event"] == "XAyatanaNewLabel"; });
        ASSERT_NE(label, events.end());
        EXPECT_EQ((*label)["args"], json::array({c.title, "88,8→·88м"}));

        const json props = *propertiesAfter(*host, "NewIcon", from);
        EXPECT_EQ(props["XAyatanaLabel"], c.title);
        EXPECT_EQ(props["XAyatanaLabelGuide"], "88,8→·88м");
        EXPECT_EQ(props["Category"], "ApplicationStatus");
        EXPECT_EQ(props["Id"], "org.glucolamp.Glucolamp");
        EXPECT_EQ(props["Title"], "Glucolamp");
        EXPECT_EQ(props["Status"], "Active");
        EXPECT_EQ(props["ItemIsMenu"], false);
        EXPECT_EQ(props["Menu"], "/MenuBar");

        std::vector<int> sizes;
        for (const json& pixmap : props["IconPixmap"]) {
            const QImage image = imageOf(pixmap);
            ASSERT_FALSE(image.isNull()) << "the bytes do not fill width x height x 4";
            EXPECT_EQ(image.width(), image.height());
            sizes.push_back(image.width());
            EXPECT_TRUE(c.inkLooksRight(inkOf(image))) << image.width() << " px: " << inkOf(image).name().toStdString();
        }
        EXPECT_EQ(sizes, (std::vector<int>{16, 22, 32, 48, 64}));
        if (std::string(c.name) == "low")
            imageOf(props["IconPixmap"][1])
                .scaled(88, 88)
                .save(QString::fromStdString(test::artifactsDir() + "/sni-icon-low-22.png"));
    }
}

TEST_F(StatusNotifierItemTest, TheTooltipShowsTheServicesTextLiterallyInMarkupReadingHosts) {
    auto host = startHost();
    StatusItemChooser item(menu, connection);
    ASSERT_TRUE(registered(*host));
    const std::string phrase = "<b>Сахар & норма</b> <i>x</i> a<b";
    const size_t from = host->events().size();
    item.setTooltip(phrase);
    ASSERT_TRUE(spinFor([&] { return propertiesAfter(*host, "NewToolTip", from).has_value(); }));
    const json tip = (*propertiesAfter(*host, "NewToolTip", from))["ToolTip"];
    ASSERT_EQ(tip.size(), 4u);
    EXPECT_EQ(tip[2], "Glucolamp");
    EXPECT_EQ(tip[3], "&lt;b&gt;Сахар &amp; норма&lt;/b&gt; &lt;i&gt;x&lt;/i&gt; a&lt;b");
    // A host reading it as Qt rich text (Plasma) shows the phrase as typed.
    QTextDocument doc;
    doc.setHtml(QString::fromStdString(tip[3].get<std::string>()));
    EXPECT_EQ(doc.toPlainText().toStdString(), phrase);
    // An unchanged tooltip is not announced again.
    const size_t before = countOf(*host, "NewToolTip");
    item.setTooltip(phrase);
    item.setTitle("5,4→", titleStyle(DisplayState::Normal));
    ASSERT_TRUE(spinFor([&] { return countOf(*host, "NewIcon") > 0; }));
    EXPECT_EQ(countOf(*host, "NewToolTip"), before);
}

TEST_F(StatusNotifierItemTest, WhereTheHostShowsTheLabelTheIconCarriesOnlyTheStateColour) {
    StatusItemChooser item(menu, connection);
    item.labelHosts = {QStringLiteral("python3")};  // the recording host plays gnome-shell
    item.setTitle("5,4→", titleStyle(DisplayState::Normal));
    auto host = startHost();
    ASSERT_TRUE(registered(*host));
    EXPECT_TRUE(item.statusNotifier().labelShown());
    const SniPixmaps normal = item.statusNotifier().pixmaps();
    ASSERT_FALSE(normal.isEmpty());

    // Another value in the same state: the label changes, the icon does not.
    const size_t from = host->events().size();
    item.setTitle("6,8↗", titleStyle(DisplayState::Normal));
    ASSERT_TRUE(spinFor([&] { return propertiesAfter(*host, "XAyatanaNewLabel", from).has_value(); }));
    EXPECT_EQ((*propertiesAfter(*host, "XAyatanaNewLabel", from))["XAyatanaLabel"], "6,8↗");
    EXPECT_EQ(countOf(*host, "NewIcon"), 0u);
    EXPECT_EQ(item.statusNotifier().pixmaps().size(), normal.size());

    // A low reading: the icon turns red.
    item.setTitle("3,1↓", titleStyle(DisplayState::Low));
    ASSERT_TRUE(spinFor([&] { return propertiesAfter(*host, "NewIcon", from).has_value(); }));
    const QImage low = imageOf((*propertiesAfter(*host, "NewIcon", from))["IconPixmap"][0]);
    const QColor ink = inkOf(low);
    EXPECT_TRUE(ink.red() > 200 && ink.green() < 150) << ink.name().toStdString();
}

// A host still setting the item up may drop a change (GNOME Shell's extension kept the first
// icon): changes made just after registering are announced once more.
TEST_F(StatusNotifierItemTest, ChangesRightAfterRegisteringAreAnnouncedAgain) {
    StatusItemChooser item(menu, connection);
    item.statusNotifier().setSettleInterval(300);
    item.setTitle("—", titleStyle(DisplayState::Stale));
    auto host = startHost();
    ASSERT_TRUE(registered(*host));
    item.setTitle("3,1↓", titleStyle(DisplayState::Low));
    ASSERT_TRUE(spinFor([&] { return countOf(*host, "NewIcon") >= 2 && countOf(*host, "XAyatanaNewLabel") >= 2; }));
    const json props = *propertiesAfter(*host, "NewIcon");
    EXPECT_EQ(props["XAyatanaLabel"], "3,1↓");
    EXPECT_EQ(countOf(*host, "NewIcon"), 2u) << "once more, not again and again";
}

// GNOME Shell's AppIndicator extension can lose the item's Id and Menu while it sets the item up;
// it then never reads the D-Bus menu. A host that has not read the menu by the end of the settling
// time gets both once more; a host that has read it is left alone.
TEST_F(StatusNotifierItemTest, AHostThatHasNotReadTheMenuGetsTheIdAndMenuOnceMore) {
    for (const bool hostReadsTheMenu : {false, true}) {
        SCOPED_TRACE(hostReadsTheMenu ? "the host read the menu" : "the host did not read the menu");
        StatusItemChooser item(menu, connection);
        item.statusNotifier().setSettleInterval(hostReadsTheMenu ? 3000 : 300);
        item.setTitle("5,4→", titleStyle(DisplayState::Normal));
        auto host = startHost();
        ASSERT_TRUE(registered(*host));
        if (hostReadsTheMenu) {
            QDBusMessage read =
                QDBusMessage::createMethodCall(connection.baseService(), QStringLiteral("/MenuBar"),
                                               QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
            read << 0 << -1 << QStringList();
            QDBusConnection reader = connectTo(bus.address());
            const QDBusPendingCall pending = reader.asyncCall(read);
            ASSERT_TRUE(spinFor([&] { return pending.isFinished(); }));
            ASSERT_FALSE(pending.isError());
            // Past the settling time.
            const QDeadlineTimer settled(4000);
            spinFor([&] { return settled.hasExpired(); });
            EXPECT_EQ(countOf(*host, "PropertiesChanged"), 0u);
            continue;
        }
        ASSERT_TRUE(spinFor([&] { return countOf(*host, "PropertiesChanged") > 0; }));
        json changed;
        for (const auto& e : host->events())
            if (e.value("event", "") == "PropertiesChanged") changed = e;
        EXPECT_EQ(changed["interface"], "org.kde.StatusNotifierItem");
        EXPECT_EQ(changed["changed"]["Id"], "org.glucolamp.Glucolamp");
        EXPECT_EQ(changed["changed"]["Menu"], "/MenuBar");
        EXPECT_EQ(countOf(*host, "PropertiesChanged"), 1u) << "once, not again and again";
    }
}

// A watcher that drops the item while it is up (that extension, when it could not set it up) gets
// it registered again, a few times at most.
TEST_F(StatusNotifierItemTest, AnItemTheWatcherDropsRegistersAgainAFewTimesAtMost) {
    StatusItemChooser item(menu, connection);
    item.setTitle("5,4→", titleStyle(DisplayState::Normal));
    auto host = startHost();
    ASSERT_TRUE(registered(*host));
    QDBusConnection watcherUser = connectTo(bus.address());
    auto drop = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.glucolamp.Test"), QStringLiteral("Drop"));
        call << QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid());
        const QDBusPendingCall pending = watcherUser.asyncCall(call);
        ASSERT_TRUE(spinFor([&] { return pending.isFinished(); }));
    };
    for (size_t times = 1; times <= StatusNotifierItem::kMostReRegistrations; ++times) {
        drop();
        ASSERT_TRUE(spinFor([&] { return countOf(*host, "registered") == times + 1; })) << "drop " << times;
    }
    // One more drop within the minute: the item stays away rather than fight the host.
    drop();
    const QDeadlineTimer past(4 * StatusNotifierItem::kReRegisterDelayMs);
    spinFor([&] { return past.hasExpired(); });
    EXPECT_EQ(countOf(*host, "registered"), StatusNotifierItem::kMostReRegistrations + 1u);
}

struct ClickCase {
    const char* name;
    QPoint at;  // relative to the screen's corners: negative counts from the right or bottom
    bool below;
};

// Hosts send the point in device pixels; on a scaled screen (this test also runs with
// QT_SCALE_FACTOR=2, tests/CMakeLists.txt) the menu still opens at that place.

TEST_F(StatusNotifierItemTest, ActivateAndContextMenuPopTheMenuUpWhereTheHostAsks) {
    auto host = startHost();
    StatusItemChooser item(menu, connection);
    ASSERT_TRUE(registered(*host));
    int rebuilds = 0;
    menu.onAboutToOpen = [&] {
        ++rebuilds;
        menu.removeAll();
        for (const char* title : {"5,4 → норма", "Обновить", "Плашка на экране", "Выход"})
            menu.append(MenuItem{MenuItem::Kind::Action, title, Command::Refresh, false, true});
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QDBusConnection caller = connectTo(bus.address());
    for (const char* method : {"Activate", "ContextMenu"}) {
        for (const ClickCase& c :
             {ClickCase{"top panel", QPoint(150, 20), true}, ClickCase{"bottom panel", QPoint(150, -10), false},
              ClickCase{"right edge", QPoint(-3, 20), true}}) {
            SCOPED_TRACE(std::string(method) + " at " + c.name);
            const QPoint at(c.at.x() < 0 ? screen.right() + c.at.x() : c.at.x(),
                            c.at.y() < 0 ? screen.bottom() + c.at.y() : c.at.y());
            const QPoint device = screen.topLeft() + (at - screen.topLeft()) * ratio;
            menu.widget().hide();
            const int before = rebuilds;
            QDBusMessage call = QDBusMessage::createMethodCall(item.statusNotifier().serviceName(),
                                                               QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"), method);
            call << device.x() << device.y();
            caller.send(call);
            ASSERT_TRUE(spinFor([&] { return menu.widget().isVisible(); }));
            EXPECT_EQ(rebuilds, before + 1) << "rebuilt before it opens";
            const QRect shown = menu.widget().geometry();
            EXPECT_TRUE(screen.contains(shown)) << "kept on screen";
            if (c.below) {
                EXPECT_NEAR(shown.top(), at.y(), 2) << "opens just below the point";
            } else {
                EXPECT_NEAR(shown.bottom(), at.y(), 2) << "opens just above the point";
            }
            if (c.at.x() > 0) {
                EXPECT_NEAR(shown.left(), at.x(), 2);
            }
        }
    }
}

TEST_F(StatusNotifierItemTest, TheTrayIconStandsInWhileNoWatcherIsThere) {
    StatusItemChooser item(menu, connection);
    item.openMenuOnClick();
    item.setTitle("5,4→", titleStyle(DisplayState::Normal));
    item.setTooltip("норма");
    EXPECT_FALSE(item.usingStatusNotifier());
    ASSERT_NE(item.trayIcon(), nullptr);
    EXPECT_TRUE(item.trayIcon()->tray().isVisible());

    {
        auto host = startHost();
        ASSERT_TRUE(registered(*host));
        EXPECT_TRUE(item.usingStatusNotifier());
        EXPECT_EQ(item.trayIcon(), nullptr) << "the XEmbed icon leaves when the item is hosted";
        EXPECT_EQ((*propertiesAfter(*host, "registered"))["XAyatanaLabel"], "5,4→");
    }
    // The panel went away: the tray icon comes back with the current title.
    ASSERT_TRUE(spinFor([&] { return !item.usingStatusNotifier(); }));
    ASSERT_NE(item.trayIcon(), nullptr);
    EXPECT_TRUE(item.trayIcon()->tray().isVisible());
    EXPECT_EQ(item.trayIcon()->tray().toolTip(), literalToolTip("норма"));

    // A panel restarting: the item registers with the new watcher, which reads it afresh.
    item.setTitle("6,1↗", titleStyle(DisplayState::Normal));
    auto again = startHost();
    ASSERT_TRUE(registered(*again));
    EXPECT_TRUE(item.usingStatusNotifier());
    EXPECT_EQ((*propertiesAfter(*again, "registered"))["XAyatanaLabel"], "6,1↗");
}

}  // namespace
}  // namespace glucolamp
