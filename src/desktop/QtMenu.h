#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

#include "platform/BadgeWindow.h"
#include "platform/StatusArea.h"

class QWidgetAction;

namespace glucolamp {

class Chart;
class ChartWidget;
class Clock;
class Calendar;

// The status menu over a QMenu.
// Supports:
// - items with literal titles: "&" doubled, so no mnemonic appears; a tab, which Qt would take as
//   the start of a shortcut text, becomes a space; a title wider than the narrowest screen
//   shortened with "…";
// - checkmarks (the toggles show an empty box when off), disabled rows whose state is final,
//   separators;
// - the chart item: the hosted chart in a widget action, the same widget reused by every rebuild;
// - popping up beside the tray icon or the badge, kept off the panel and the item it came from
//   and inside the free area of the item's screen (menuPlace), the chart shrunk (to no less than
//   ChartWidget::kMinimumSize) when the menu would not fit there, and widened with a wide menu;
// - a click on the item or the badge while the menu is open closes it: that click is not passed
//   on to the window under it, and a request to open that comes while the menu is open, or right
//   after a click closed it (the host's Activate for that same click), closes it or does nothing;
// - choosing an item runs onCommand on the next turn of the event loop, after the menu has closed.
// Does not support: keyboard shortcuts, icons, submenus.
class QtMenu : public Menu {
public:
    QtMenu();
    ~QtMenu() override;

    // What the chart items show; until it is set they are left out.
    void hostChart(Chart& chart, const Clock& clock, const Calendar& calendar);
    // Lets go of the chart (before the chart itself goes).
    void dropChart();
    // The App's rebuild (App::rebuildMenu), run before the menu opens from the tray.
    std::function<void()> onAboutToOpen;
    // A chosen item (App::perform).
    std::function<void(Command)> onCommand;

    void removeAll() override;
    void append(const MenuItem& item) override;
    void popUpBeside(const Rect& anchor) override;

    // Rebuilds the menu and pops it up beside what was clicked in a panel: the item's rectangle,
    // or the click's point (a 1 x 1 rectangle); an empty one means the pointer's place.
    void openBeside(const QRect& anchor);

    // How long after a click closed the menu a request to open it counts as that click's.
    static constexpr int kClosingClickMs = 400;
    void setClosingClickMs(int ms) { closingClickMs_ = ms; }

    QMenu& widget() { return *menu_; }

private:
    void open(const Rect& anchor, double gap);
    void fitChart(const Rect& anchor, double gap, const std::vector<ScreenArea>& screens);
    void chartChanged();
    ChartWidget* chartWidget() const;
    // Whether a request to open comes from the click that closed the menu, or while it is open
    // (then closing it).
    bool closesInstead();

    std::unique_ptr<QMenu> menu_;
    // Declared after the menu so that it goes first, taking the chart's action with it.
    QObject holder_;
    QWidgetAction* chartAction_ = nullptr;
    // Sees the presses that reach the open menu (a popup gets them all, also those outside it).
    class PressWatch : public QObject {
    public:
        std::function<void()> onPressOutside;
        bool eventFilter(QObject* watched, QEvent* event) override;
    };
    PressWatch pressWatch_;
    bool pressedOutside_ = false;
    QElapsedTimer closed_;        // since the menu last closed
    bool closedByClick_ = false;  // by a press outside it (rather than a row, a key, a call)
    int closingClickMs_ = kClosingClickMs;
};

// A title as Qt's menus show it literally.
QString literalMenuText(const std::string& title);

}  // namespace glucolamp
