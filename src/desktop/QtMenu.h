#pragma once

#include <QMenu>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>

#include "platform/StatusArea.h"

class QWidgetAction;

namespace glucolamp {

class ChartView;
class Clock;
class Calendar;

// The status menu over a QMenu.
// Supports: items with literal titles ("&" doubled, so no mnemonic appears; a tab, which Qt
// would take as the start of a shortcut text, becomes a space), checkmarks (the toggles show
// an empty box when off), disabled rows whose state is final, separators, the chart item
// (the hosted chart in a widget action; the same widget is reused by every rebuild), popping
// up at a point or beside the tray icon. Choosing an item runs onCommand on the next turn of
// the event loop, after the menu has closed.
// Does not support: keyboard shortcuts, icons, submenus.
class QtMenu : public Menu {
public:
    QtMenu();
    ~QtMenu() override;

    // What the chart items show; until it is set they are left out.
    void hostChart(ChartView& chart, const Clock& clock, const Calendar& calendar);
    // Lets go of the chart (before the chart itself goes).
    void dropChart();
    // The App's rebuild (App::rebuildMenu), run before the menu opens from the tray.
    std::function<void()> onAboutToOpen;
    // A chosen item (App::perform).
    std::function<void(Command)> onCommand;

    void removeAll() override;
    void append(const MenuItem& item) override;
    void popUp(Point screenPoint) override;

    // Rebuilds the menu and pops it up beside an area on screen: below it, or above it
    // when it lies in the lower half of its screen. An empty area means the pointer's place.
    void openBeside(const QRect& anchor);

    QMenu& widget() { return *menu_; }

private:
    void show(const QPoint& at);

    std::unique_ptr<QMenu> menu_;
    // Declared after the menu so that it goes first, taking the chart's action with it.
    QObject holder_;
    QWidgetAction* chartAction_ = nullptr;
};

// A title as Qt's menus show it literally.
QString literalMenuText(const std::string& title);

}  // namespace glucolamp
