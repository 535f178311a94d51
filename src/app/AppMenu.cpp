#include "app/App.h"
#include "chart/ChartBounds.h"
#include "menu/MenuRows.h"
#include "net/WebAddress.h"

// The status menu, and the commands that reach outside the App: the browser, autostart, quit.
namespace glucolamp {

void App::rebuildMenu() {
    urgentRepeat_.acknowledge();  // the menu opens: the user has seen the state
    Menu& menu = platform_.menu;
    menu.removeAll();
    const ChartBounds bounds = chartBounds(state_.reading);
    if (bounds.range) {
        chart_.setLow(bounds.range->low);
        chart_.setHigh(bounds.range->high);
    }
    if (bounds.dayMax) chart_.setDayMax(*bounds.dayMax);

    for (const MenuItem& row : menuRows()) {
        if (row.command != Command::None)
            add(row.title, row.command, row.checked, row.enabled);
        else
            menu.append(row);
        if (row.kind == MenuItem::Kind::Chart) loadHistory();  // the chart's current range
    }
}

std::vector<MenuItem> App::menuRows() {
    const MenuState state{.status = statusText(),
                          .notify = settings_.notify(),
                          .badge = settings_.showBadge(),
                          .badgeForced = !platform_.item.shown(),
                          .badgeLocked = settings_.badgeLocked(),
                          .launchAtLogin = platform_.autostart.enabled(),
                          .signedIn = state_.signedIn.value_or(false),  // as last read: no keyring call here
                          .email = settings_.email()};
    return glucolamp::menuRows(state);
}

void App::add(const std::string& title, Command command, bool checked, bool enabled) {
    platform_.menu.append(MenuItem{MenuItem::Kind::Action, title, command, checked, enabled});
}

void App::openAccountPage() {
    const std::string url = settings_.url();
    if (isWebAddress(url)) platform_.browser.open(url);
}

void App::quit() {
    platform_.application.quit();
}

// Switches launch at login off when it is on, on otherwise; a failure is told even with
// notifications switched off.
void App::toggleLaunchAtLogin() {
    Autostart& autostart = platform_.autostart;
    const auto error = autostart.enabled() ? autostart.disable() : autostart.enable();
    if (error) notify(Notification{"Glucolamp", "Не удалось изменить автозапуск: " + *error}, true);
}

}  // namespace glucolamp
