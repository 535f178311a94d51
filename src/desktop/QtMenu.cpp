#include "desktop/QtMenu.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>
#include <cmath>

#include "desktop/ChartWidget.h"

namespace glucolamp {

QString literalMenuText(const std::string& title) {
    QString text = QString::fromStdString(title);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

QtMenu::QtMenu() : menu_(std::make_unique<QMenu>()) {
    menu_->setToolTipsVisible(false);
    menu_->setSeparatorsCollapsible(false);
}

QtMenu::~QtMenu() = default;

void QtMenu::hostChart(ChartView& chart, const Clock& clock, const Calendar& calendar) {
    dropChart();
    chartAction_ = new QWidgetAction(&holder_);
    chartAction_->setDefaultWidget(new ChartWidget(chart, clock, calendar));
}

void QtMenu::dropChart() {
    delete chartAction_;
    chartAction_ = nullptr;
}

void QtMenu::removeAll() {
    // Deletes the menu's own actions; the chart's action belongs to holder_ and stays.
    menu_->clear();
}

void QtMenu::append(const MenuItem& item) {
    switch (item.kind) {
        case MenuItem::Kind::Separator: menu_->addSeparator(); return;
        case MenuItem::Kind::Chart:
            if (chartAction_) menu_->addAction(chartAction_);
            return;
        case MenuItem::Kind::Action: break;
    }
    auto* action = new QAction(literalMenuText(item.title), menu_.get());
    action->setCheckable(item.checked || isSwitch(item.command));
    action->setChecked(item.checked);
    action->setEnabled(item.enabled);
    action->setMenuRole(QAction::NoRole);
    if (item.command != Command::None) {
        const Command command = item.command;
        QObject::connect(action, &QAction::triggered, &holder_, [this, command] {
            QTimer::singleShot(0, &holder_, [this, command] {
                if (onCommand) onCommand(command);
            });
        });
    }
    menu_->addAction(action);
}

void QtMenu::popUp(Point screenPoint) {
    menu_->popup(QPoint(static_cast<int>(std::lround(screenPoint.x)), static_cast<int>(std::lround(screenPoint.y))));
}

void QtMenu::openBeside(const QRect& anchor) {
    if (onAboutToOpen) onAboutToOpen();
    if (anchor.isEmpty()) {
        menu_->popup(QCursor::pos());
        return;
    }
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const bool lowerHalf = screen && anchor.center().y() > screen->geometry().center().y();
    const QSize size = menu_->sizeHint();
    const QPoint at =
        lowerHalf ? QPoint(anchor.left(), anchor.top() - size.height()) : anchor.bottomLeft() + QPoint(0, 1);
    menu_->popup(at);
}

}  // namespace glucolamp
