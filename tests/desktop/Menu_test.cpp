#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidgetAction>
#include <thread>
#include <vector>

#include "chart/ChartView.h"
#include "desktop/ChartWidget.h"
#include "desktop/QtMainQueue.h"
#include "desktop/QtMenu.h"
#include "desktop/QtTestApp.h"
#include "platform/fake/FakeCalendar.h"
#include "platform/fake/FakeClock.h"

namespace glucolamp {
namespace {

MenuItem action(std::string title, Command command, bool checked = false, bool enabled = true) {
    return MenuItem{MenuItem::Kind::Action, std::move(title), command, checked, enabled};
}
MenuItem separator() {
    return MenuItem{MenuItem::Kind::Separator, "", Command::None, false, true};
}
MenuItem chartItem() {
    return MenuItem{MenuItem::Kind::Chart, "", Command::None, false, true};
}

class QtMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        menu.hostChart(chart, clock, calendar);
        menu.onCommand = [this](Command c) { chosen.push_back(c); };
    }
    void TearDown() override { menu.widget().hide(); }

    void build() {
        menu.removeAll();
        for (const MenuItem& item : items) menu.append(item);
    }

    fake::FakeClock clock;
    fake::FakeCalendar calendar{3 * 3600};
    ChartView chart;
    QtMenu menu;
    std::vector<Command> chosen;
    std::vector<MenuItem> items{
        action("5,4 & falling <b>fast</b>", Command::None, false, false),
        chartItem(),
        separator(),
        action("Уведомления на Mac", Command::ToggleNotify, true),
        action("Плашка на экране", Command::TogglePanel, false),
        action("Закрепить плашку", Command::ToggleLock, true, false),
        separator(),
        action("Обновить", Command::Refresh),
        action("Выйти (a&b\t@example.org)", Command::Logout),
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
    const std::vector<Row> expected{
        {"5,4 && falling <b>fast</b>", false, false, false, false},
        {"", false, false, false, true},
        {"", true, false, false, true},
        {"Уведомления на Mac", false, true, true, true},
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
    EXPECT_EQ(widget->size(), QSize(380, 190));
}

TEST_F(QtMenuTest, RebuildingReplacesEveryRowAndKeepsTheOneChartWidget) {
    build();
    const QWidget* first = qobject_cast<QWidgetAction*>(menu.widget().actions()[1])->defaultWidget();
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
    QAction* refresh = menu.widget().actions()[7];
    menu.widget().setActiveAction(refresh);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&menu.widget(), &enter);
    EXPECT_TRUE(chosen.empty()) << "ran inside the menu's own event handling";
    EXPECT_TRUE(test::spinUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<Command>{Command::Refresh});
    EXPECT_FALSE(menu.widget().isVisible());
}

TEST_F(QtMenuTest, DisabledRowsAndTheChartChooseNothingAndKeepTheMenuOpen) {
    build();
    menu.widget().popup(QPoint(50, 50));
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    menu.widget().actions()[0]->trigger();
    auto* widget = qobject_cast<QWidgetAction*>(menu.widget().actions()[1])->defaultWidget();
    const QPointF inPlot(200, 100);
    QMouseEvent press(QEvent::MouseButtonPress, inPlot, widget->mapToGlobal(inPlot), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inPlot, widget->mapToGlobal(inPlot), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu.widget().isVisible());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(QtMenuTest, TheDelegateRebuildsBeforeTheTrayOpensTheMenu) {
    int rebuilds = 0;
    menu.onNeedsUpdate = [&] {
        ++rebuilds;
        build();
    };
    menu.openBeside(QRect(900, 0, 24, 24));
    EXPECT_EQ(rebuilds, 0) << "the delegate is not set yet";
    menu.widget().hide();
    menu.setDelegate();
    menu.openBeside(QRect(900, 0, 24, 24));
    EXPECT_EQ(rebuilds, 1);
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    EXPECT_GE(menu.widget().geometry().top(), 24) << "below an icon at the top of the screen";
    menu.widget().hide();
    menu.openBeside(QRect(100, 560, 24, 24));
    ASSERT_TRUE(test::spinUntil([&] { return menu.widget().isVisible(); }));
    EXPECT_LE(menu.widget().geometry().bottom(), 560) << "above an icon at the bottom of the screen";
}

TEST(QtMainQueueTest, TasksPostedFromAnotherThreadRunOnTheMainThreadInOrder) {
    test::qtApp();
    QtMainQueue queue;
    std::vector<int> ran;
    bool offMain = false;
    const auto mainThread = std::this_thread::get_id();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            queue.post([&, i] {
                offMain = offMain || std::this_thread::get_id() != mainThread;
                ran.push_back(i);
            });
    });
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
    const int before = fired;
    EXPECT_TRUE(test::spinUntil([&] { return fired >= before + 3; }));
    EXPECT_TRUE(menu.widget().isVisible());
    menu.widget().hide();
}

TEST(QtMainQueueTest, ATaskStillWaitingWhenTheQueueGoesIsDropped) {
    test::qtApp();
    bool ran = false;
    auto queue = std::make_unique<QtMainQueue>();
    queue->post([&] { ran = true; });
    queue.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace glucolamp
