/*
 * Drives the tray menu, its chart and the main-thread queue inside a live Qt application and
 * checks what the user would see and which commands result. The fixture keeps the wanted rows in a
 * list: build() clears the menu and appends them afresh, and chosen commands collect in a vector.
 * Tests open the menu with popup(), which uses the rows as they stand, or with openBeside(), which
 * first calls onAboutToOpen. Input goes in as synthetic key and mouse events; commands arrive only
 * once the event loop turns, so tests spin on a condition before asserting.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>
#include <QWindow>
#include <thread>
#include <vector>

#include "chart/Chart.h"
#include "desktop/ChartWidget.h"
#include "desktop/QtCanvas.h"
#include "desktop/QtMainQueue.h"
#include "desktop/QtMenu.h"
#include "desktop/QtTestApp.h"
#include "fake/FakeCalendar.h"
#include "fake/FakeClock.h"

namespace glucolamp {
namespace {

// The defaults give a plain enabled row; pass checked and enabled for the toggles and for the
// greyed status line.
MenuItem action(std::string title, Command command, bool checked = false, bool enabled = true) {
    return MenuItem{MenuItem::Kind::Action, std::move(title), command, checked, enabled};
}
MenuItem separator() {
    return MenuItem{MenuItem::Kind::Separator, "", Command::None, false, true};
}
MenuItem chartItem() {
    return MenuItem{MenuItem::Kind::Chart, "", Command::None, false, true};
}

// Tests reach rows by position in items: 0 is the disabled status line, 1 the chart, 7 the refresh
// row. Inserting or moving a row means changing those indices too.
class QtMenuTest : public ::testing::Test {
protected:
    // The chart is hosted before build() runs, so the menu has a chart widget to put in the Chart
    // row. Commands are only recorded here, which lets a test tell "nothing chosen" from "chosen
    // later".
    void SetUp() override {
        menu.hostChart(chart, clock, calendar);
        menu.onCommand = [this](Command c) { chosen.push_back(c); };
    }
    // A failed ASSERT leaves the test early with the menu still up; hiding it here keeps an open
    // popup from reaching the next test.
    void TearDown() override { menu.widget().hide(); }

    // Appending without clearing first would double the rows, since tests call this repeatedly on
    // one menu.
    void build() {
        menu.removeAll();
        for (const MenuItem& item : items) menu.append(item);
    }

    QApplication& app = test::qtApp();  // before the menu's widgets
    // Members die in reverse order, so the menu declared below goes before the clock, calendar and
    // chart that it was given.
    fake::FakeClock clock;
    fake::FakeCalendar calendar{3 * 3600};
    Chart chart;
    QtMenu menu;
    std::vector<Command> chosen;
    // The titles carry characters with a meaning in Qt menus: "&" marks a mnemonic, a tab splits
    // off the shortcut column, and tags could be taken for rich text.
    std::vector<MenuItem> items{
        action("5,4 & falling <b>fast</b>", Command::None, false, false),
        chartItem(),
        separator(),
        action("Уведомления на компьютере", Command::ToggleNotify, true),
        action("Плашка на экране", Command::ToggleBadge, false),
        action("Закрепить плашку", Command::ToggleLock, true, false),
        separator(),
        action("Обновить", Command::Refresh),
        action("Выйти (a&b\t@example.org)", Command::SignOut),
    };
};

TEST_F(QtMenuTest, RowsShowTitlesLiterallyWithTheirChecksAndStates) {
    build();
    const QList<QAction*> actions = menu.widget().actions();
    ASSERT_EQ(actions.size(), qsizetype(items.size()));
    struct Row {
        QString text;
        bool separator, checkable, checked, enabled;
    };
    // Expected escaping: "&" is doubled so that Qt shows one, and the tab becomes a space. A
    // toggle stays checkable when unchecked (row 4), and keeps its check when disabled (row 5).
    const std::vector<Row> expected{
        {"5,4 && falling <b>fast</b>", false, false, false, false},
        {"", false, false, false, true},
        {"", true, false, false, true},
        {"Уведомления на компьютере", false, true, true, true},
        {"Плашка на экране", false, true, false, true},
        {"Закрепить плашку", false, true, true, false},
        {"", true, false, false, true},
        {"Обновить", false, false, false, true},
        {"Выйти (a&&b @example.org)", false, false, false, true},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const QAction* a = actions[qsizetype(i)];
        EXPECT_EQ(a->text(), expected[i].text);
        EXPECT_EQ(a->isSeparator(), expected[i].separator);
        EXPECT_EQ(a->isCheckable(), expected[i].checkable);
        EXPECT_EQ(a->isChecked(), expected[i].checked);
        EXPECT_EQ(a->isEnabled(), expected[i].enabled);
        EXPECT_TRUE(a->shortcut().isEmpty());
    }
    auto* chartAction = qobject_cast<QWidgetAction*>(actions[1]);
    ASSERT_NE(chartAction, nullptr);
    auto* widget = qobject_cast<ChartWidget*>(chartAction->defaultWidget());
    ASSERT_NE(widget, nullptr);
    // The chart's own size, before any opening widens it to the menu's width.
    EXPECT_EQ(widget->size(), QSize(380, 190));
}

TEST_F(QtMenuTest, RebuildingReplacesEveryRowAndKeepsTheOneChartWidget) {
    build();
    const QWidget* first = qobject_cast<QWidgetAction*>(menu.widget().actions()[1])->defaultWidget();
    // QPointer turns null when the action is destroyed. No events are processed between the
    // builds, so a row merely queued for deletion would still be seen here.
    QPointer<QAction> oldRow = menu.widget().actions()[0];
    build();
    build();
    EXPECT_EQ(menu.widget().actions().size(), qsizetype(items.size()));
    EXPECT_TRUE(oldRow.isNull());
    EXPECT_EQ(qobject_cast<QWidgetAction*>(menu.widget().actions()[1])->defaultWidget(), first);
}

TEST_F(QtMenuTest, AChosenItemRunsItsCommandAfterTheMenuHasClosed) {
    build();
    menu.widget().popup(QPoint(50, 50));
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    // Selecting the row and sending Return stands in for a user's choice, with no need for the
    // row's position on screen.
    QAction* refresh = menu.widget().actions()[7];
    menu.widget().setActiveAction(refresh);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&menu.widget(), &enter);
    // sendEvent returns once the key is handled, so an empty list here proves that the command was
    // put off to a later turn of the event loop.
    EXPECT_TRUE(chosen.empty()) << "ran inside the menu's own event handling";
    EXPECT_TRUE(test::spinUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<Command>{Command::Refresh});
    EXPECT_FALSE(menu.widget().isVisible());
}

// Where the chart's leftmost range button ("3 ч") lies: the row is laid out from the right
// edge (14 from it), each button its label's width plus 12, 4 apart, 17 high from y 5.
QPointF threeHourButton(const QWidget& chartWidget) {
    // The image is never looked at; a canvas needs a painter before it can measure text.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    QtCanvas canvas(painter, chartWidget.palette());
    // The widths depend on the font, so this style has to match the one the chart draws its labels
    // in, or the computed point drifts off the button.
    const TextStyle small{Font{Font::Family::System, 10, Font::Weight::Regular},
                          Color::named(Color::Name::SecondaryText)};
    double right = chartWidget.width() - 14;
    // Steps left past the three wider ranges. In a 380 wide chart the row ends at 366; were "24 ч"
    // 22 wide, its button would span 332 to 366 and the next would end at 328.
    for (const char* label : {"24 ч", "12 ч", "6 ч"}) right -= canvas.textWidth(label, small) + 12 + 4;
    // The centre of the button: half its width back from its right edge, and 13.5 down.
    return QPointF(right - (canvas.textWidth("3 ч", small) + 12) / 2, 5 + 17 / 2.0);
}

// The release reports no buttons held, as Qt does once the left one is up. Pending events are then
// processed, so anything the click put off has happened by the time of return.
void click(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

TEST_F(QtMenuTest, ClicksOnTheChartPickRangesAndNeverCloseTheMenu) {
    std::vector<std::int64_t> ranges;
    chart.onRange = [&](std::int64_t h) { ranges.push_back(h); };
    build();
    menu.widget().popup(QPoint(50, 50));
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    auto* widget = qobject_cast<QWidgetAction*>(menu.widget().actions()[1])->defaultWidget();
    widget->grab();  // the chart lays its buttons out as it draws

    // At y 100 this is well below the buttons, which span y 5 to 22.
    click(widget, QPointF(200, 100));  // the plot
    EXPECT_TRUE(ranges.empty());
    click(widget, threeHourButton(*widget));
    EXPECT_EQ(ranges, std::vector<std::int64_t>{3});
    EXPECT_EQ(chart.hours(), 3);
    EXPECT_TRUE(menu.widget().isVisible());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(QtMenuTest, ADisabledRowChoosesNothing) {
    build();
    menu.widget().popup(QPoint(50, 50));
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    QAction* status = menu.widget().actions()[0];
    menu.widget().setActiveAction(status);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&menu.widget(), &enter);
    // Commands are delivered late, so without this turn of the event loop the list would be empty
    // even if the row had fired.
    QCoreApplication::processEvents();
    EXPECT_TRUE(chosen.empty());
}

TEST_F(QtMenuTest, TheMenuIsRebuiltBeforeTheTrayOpensIt) {
    int rebuilds = 0;
    menu.onAboutToOpen = [&] {
        ++rebuilds;
        build();
    };
    // Zero ends the spell after a closing click in which openBeside() does nothing, so the second
    // opening below cannot be held back by it.
    menu.setClosingClickMs(0);
    menu.openBeside(QRect(700, 0, 24, 24));
    // Checked before any spinning: the rebuild happens within openBeside() itself.
    EXPECT_EQ(rebuilds, 1);
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    // The icon covers y 0 to 23, so 24 is the first row free of it.
    EXPECT_GE(menu.widget().geometry().top(), 24) << "below an icon at the top of the screen";
    menu.widget().hide();
    menu.openBeside(QRect(100, 560, 24, 24));
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    EXPECT_LE(menu.widget().geometry().bottom(), 560) << "above an icon at the bottom of the screen";
}

// Clicking the item while its menu is open closes the menu, as menus do; the host's Activate for
// the click that closed it (a click outside the menu, which Qt has taken already) opens nothing.
TEST_F(QtMenuTest, AClickOnTheItemWhileTheMenuIsOpenClosesIt) {
    int rebuilds = 0;
    menu.onAboutToOpen = [&] {
        ++rebuilds;
        build();
    };
    const QRect item(700, 0, 24, 24);
    // The host saw the click while the menu stayed open (its Activate comes while it is shown).
    menu.openBeside(item);
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    // This call closes the menu without rebuilding it, which is why the count is 2, not 3, after
    // the next opening.
    menu.openBeside(item);
    EXPECT_FALSE(menu.widget().isVisible());
    menu.openBeside(item);  // a third click opens it again
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    EXPECT_EQ(rebuilds, 2);

    // The menu took the click (a press outside it closes it); the host's Activate for the same
    // click comes after.
    const QPoint onTheItem = menu.widget().mapFromGlobal(item.center());
    // The item's centre is (711, 11), above a menu that hangs below the icon, so the local y is
    // negative and Qt takes the press as one outside the popup.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(onTheItem), QPointF(item.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&menu.widget(), &press);
    ASSERT_FALSE(menu.widget().isVisible());
    menu.openBeside(item);
    // Gives an opening that was merely delayed the chance to show before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu.widget().isVisible());
    EXPECT_EQ(rebuilds, 2);
    menu.setClosingClickMs(0);  // a later click opens it again
    menu.openBeside(item);
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    EXPECT_EQ(rebuilds, 3);

    // Closed otherwise (a row chosen, Escape, the application), the next click opens it at once.
    menu.setClosingClickMs(QtMenu::kClosingClickMs);
    // The usual spell is in force again, so opening at once shows that hide() does not start it;
    // with zero this would prove nothing.
    menu.widget().hide();
    menu.openBeside(item);
    EXPECT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
}

// A status line longer than the chart is wide: the chart and its buttons take the menu's width.
TEST_F(QtMenuTest, TheChartTakesTheWidthOfAWideMenu) {
    items[0] = action(std::string(90, 'x') + " сахар медленно растёт", Command::None, false, false);
    menu.setClosingClickMs(0);
    menu.onAboutToOpen = [&] { build(); };
    menu.openBeside(QRect(10, 0, 24, 24));
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    QAction* chartAction = menu.widget().actions()[1];
    QWidget* widget = qobject_cast<QWidgetAction*>(chartAction)->defaultWidget();
    const QRect row = menu.widget().actionGeometry(chartAction);
    // Makes sure the long title did widen the menu past the chart's own 380; otherwise the
    // equality below could hold without any stretching.
    EXPECT_GT(row.width(), 380);
    EXPECT_EQ(widget->width(), row.width()) << "the chart is drawn at its widget's size";
    EXPECT_EQ(widget->height(), 190) << "room enough: the chart's own height";
}

// How many connections carry window's focusObjectChanged to the application (Qt lists an
// object's connections through the message handler).
int focusConnections(const QWindow& window) {
    // A message handler is a plain function pointer, so the lambda can capture nothing; a static
    // list is within its reach. It is cleared because it outlives the call.
    static QStringList said;
    said.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { said.append(text); });
    window.dumpObjectInfo();
    // Put back before parsing, so that later Qt messages go to the usual handler.
    qInstallMessageHandler(previous);
    bool inSignal = false;
    int count = 0;
    for (const QString& line : said) {
        const QString trimmed = line.trimmed();
        // A "signal:" line sets the flag for the "-->" lines under it, up to the next "signal:"
        // line. Receivers of other signals are thus left out of the count.
        if (trimmed.startsWith(QLatin1String("signal:")))
            inSignal = trimmed.contains(QLatin1String("focusObjectChanged"));
        if (inSignal && trimmed.startsWith(QLatin1String("-->")) && trimmed.contains(QLatin1String("Application")))
            ++count;
    }
    return count;
}

TEST_F(QtMenuTest, OpeningAndClosingTheMenuAgainAndAgainLeavesNothingBehind) {
    menu.onAboutToOpen = [&] { build(); };
    // Three openings by each path, all on the same menu.
    for (int i = 0; i < 6; ++i) {
        if (i % 2)
            menu.popUpBeside(Rect{50, 20, 60, 30});  // from the badge
        else
            menu.openBeside(QRect(900, 0, 24, 24));  // from the tray
        // Waits for focus as well as visibility, because the connections counted at the end
        // concern the focus window.
        ASSERT_TRUE(test::spinUntil([&] {
            return menu.widget().isVisible() && QGuiApplication::focusWindow() == menu.widget().windowHandle();
        }));
        // Escape is not a closing click, so the next openBeside() works without setting the spell
        // to zero.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&menu.widget(), &escape);
        ASSERT_TRUE(test::spinUntil([&] { return !menu.widget().isVisible(); }));
    }
    // One connection left over from each opening would add up to 6.
    EXPECT_LE(focusConnections(*menu.widget().windowHandle()), 1);
}

TEST(QtMainQueueTest, TasksPostedFromAnotherThreadRunOnTheMainThreadInOrder) {
    test::qtApp();
    QtMainQueue queue;
    std::vector<int> ran;
    bool offMain = false;
    const auto mainThread = std::this_thread::get_id();
    std::thread worker([&] {
        // The index is captured by value, since the loop has moved on or ended by the time a task
        // runs.
        for (int i = 0; i < 100; ++i)
            queue.post([&, i] {
                offMain = offMain || std::this_thread::get_id() != mainThread;
                ran.push_back(i);
            });
    });
    // The main thread is blocked here, so tasks meant for it wait until the spin below. After the
    // join, no post can still be under way.
    worker.join();
    ASSERT_TRUE(test::spinUntil([&] { return ran.size() == 100; }));
    EXPECT_FALSE(offMain);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[std::size_t(i)], i);
}

TEST(QtMainQueueTest, TimersKeepFiringWhileTheMenuIsOpen) {
    test::qtApp();
    QtMainQueue queue;
    QtMenu menu;
    menu.append(action("Обновить", Command::Refresh));
    int fired = 0;
    queue.addRepeatingTimer(0.01, [&] { ++fired; });
    menu.widget().popup(QPoint(10, 10));
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    // Counts from when the menu is visible, so ticks from before the opening cannot satisfy the
    // check.
    const int before = fired;
    EXPECT_TRUE(test::spinUntil([&] { return fired >= before + 3; }));
    EXPECT_TRUE(menu.widget().isVisible());
    menu.widget().hide();
}

TEST(QtMainQueueTest, ATaskStillWaitingWhenTheQueueGoesIsDropped) {
    test::qtApp();
    bool ran = false;
    // Held by pointer so that the queue can be destroyed while its task is still pending.
    auto queue = std::make_unique<QtMainQueue>();
    queue->post([&] { ran = true; });
    queue.reset();
    // Were the task still posted, this would run it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace glucolamp
