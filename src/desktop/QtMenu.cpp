#include "desktop/QtMenu.h"

#include <QActionEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "desktop/ChartWidget.h"
#include "desktop/ScreenAreas.h"
#include "menu/MenuPlacement.h"

namespace glucolamp {

namespace {

bool isToggle(Command command) {
    return command == Command::ToggleNotify || command == Command::ToggleBadge || command == Command::ToggleLock ||
           command == Command::ToggleLaunchAtLogin;
}

// The width a row's text may take on the narrowest screen's free area, less the menu's frame,
// margins and check box column; 0 (no bound) without a screen.
int rowTextRoom() {
    constexpr int kRowChrome = 96;
    int narrowest = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const int width = screen->availableGeometry().width();
        if (narrowest == 0 || width < narrowest) narrowest = width;
    }
    return narrowest > kRowChrome ? narrowest - kRowChrome : 0;
}

QString literalMenuText(const std::string& title, const QFont& font, int room) {
    QString text = QString::fromStdString(title);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // A text of the service's may be of any length: shortened with "…" before "&" is doubled,
    // so that the width is measured on what is shown.
    if (room > 0) text = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

}  // namespace

QString literalMenuText(const std::string& title) {
    return literalMenuText(title, QFont(), 0);
}

QtMenu::QtMenu() : menu_(std::make_unique<QMenu>()) {
    menu_->setToolTipsVisible(false);
    menu_->setSeparatorsCollapsible(false);
    // The click that closes the menu is not passed on to the window under it: on the tray
    // icon or the badge it would open the menu again at once.
    menu_->setAttribute(Qt::WA_NoMouseReplay);
    menu_->installEventFilter(&pressWatch_);
    pressWatch_.onPressOutside = [this] { pressedOutside_ = true; };
    QObject::connect(menu_.get(), &QMenu::aboutToHide, &holder_, [this] {
        closed_.start();
        closedByClick_ = pressedOutside_;
        pressedOutside_ = false;
    });
}

bool QtMenu::PressWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* widget = static_cast<QWidget*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!widget->rect().contains(press->position().toPoint()) && onPressOutside) onPressOutside();
    }
    return false;
}

QtMenu::~QtMenu() = default;

void QtMenu::hostChart(Chart& chart, const Clock& clock, const Calendar& calendar) {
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
    auto* action = new QAction(literalMenuText(item.title, menu_->font(), rowTextRoom()), menu_.get());
    action->setCheckable(item.checked || isToggle(item.command));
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

ChartWidget* QtMenu::chartWidget() const {
    return chartAction_ ? static_cast<ChartWidget*>(chartAction_->defaultWidget()) : nullptr;
}

bool QtMenu::closesInstead() {
    if (menu_->isVisible()) {
        menu_->hide();
        return true;
    }
    return closed_.isValid() && closedByClick_ && closed_.elapsed() < closingClickMs_;
}

void QtMenu::popUpBeside(const Rect& anchor) {
    if (closesInstead()) return;
    open(anchor, kMenuGapFromBadge);
}

void QtMenu::openBeside(const QRect& anchor) {
    if (closesInstead()) return;
    if (onAboutToOpen) onAboutToOpen();
    const QRect at = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
    open(Rect{double(at.x()), double(at.y()), double(at.width()), double(at.height())}, 0);
}

void QtMenu::open(const Rect& anchor, double gap) {
    const std::vector<ScreenArea> screens = screenAreas();
    fitChart(anchor, gap, screens);
    const QSize size = menu_->sizeHint();
    const Rect at = menuPlace(Size{double(size.width()), double(size.height())}, anchor, gap, screens);
    // Each time a window takes the focus, Qt connects its focusObjectChanged to the application,
    // and disconnects it when the focus moves on. A closed popup loses its native window with
    // the focus still in it, so that disconnect never comes, while the menu's QWindow lives on:
    // every opening would leave one more connection behind (and one more call at each focus
    // change). A closed menu has the focus nowhere, so whatever is still connected is stale.
    if (QWindow* window = menu_->windowHandle(); window && !menu_->isVisible())
        QObject::disconnect(window, &QWindow::focusObjectChanged, qApp, nullptr);
    menu_->popup(QPoint(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y))));
}

// The menu as it would open with the chart at its own size; when that is higher or wider than
// its room beside the anchor, the chart gives up the difference, down to its least readable size,
// before Qt would break the menu into columns.
void QtMenu::fitChart(const Rect& anchor, double gap, const std::vector<ScreenArea>& screens) {
    ChartWidget* chart = chartWidget();
    if (!chart || !menu_->actions().contains(chartAction_)) return;
    const QSize natural = chart->naturalSize();
    if (chart->sizeHint() != natural) {
        chart->fitTo(natural);
        chartChanged();
    }
    const QSize whole = menu_->sizeHint();
    const Rect room = menuRoom(Size{double(whole.width()), double(whole.height())}, anchor, gap, screens);
    if (room.width <= 0 || room.height <= 0) return;
    const int tooHigh = whole.height() - static_cast<int>(std::floor(room.height));
    const int tooWide = whole.width() - static_cast<int>(std::floor(room.width));
    QSize fit = natural;
    if (tooHigh > 0) fit.setHeight(std::max(ChartWidget::kMinimumSize.height(), natural.height() - tooHigh));
    if (tooWide > 0) fit.setWidth(std::max(ChartWidget::kMinimumSize.width(), natural.width() - tooWide));
    if (fit == natural) return;
    chart->fitTo(fit);
    chartChanged();
}

// The menu measures its rows again at the next look.
void QtMenu::chartChanged() {
    QActionEvent changed(QEvent::ActionChanged, chartAction_);
    QCoreApplication::sendEvent(menu_.get(), &changed);
}

}  // namespace glucolamp
