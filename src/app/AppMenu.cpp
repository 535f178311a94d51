#include "app/App.h"
#include "menu/ChartBounds.h"
#include "menu/LaunchAtLogin.h"
#include "menu/MenuRows.h"
#include "menu/WebAddress.h"
#include "settings/Settings.h"

// The status menu and its commands.
namespace glucolamp {

void App::menuNeedsUpdate() {
    menu.removeAll();
    const ChartBounds bounds = chartBounds(data);
    if (bounds.range) {
        chart.setLow(bounds.range->low);
        chart.setHigh(bounds.range->high);
    }
    if (bounds.dayMax) chart.setDayMax(*bounds.dayMax);

    const MenuState state{.status = tooltip(),
                          .notify = Settings::notify(),
                          .panel = Settings::panel(),
                          .panelForced = !item.shown(),
                          .panelLocked = Settings::panelLocked(),
                          .launchAtLogin = LaunchAtLogin(platform.loginItems).enabled(),
                          .signedIn = !Settings::token().empty(),
                          .email = Settings::email()};
    for (const MenuItem& row : menuRows(state)) {
        if (row.command != Command::None)
            add(row.title, row.command, row.checked, row.enabled);
        else
            menu.append(row);
        if (row.kind == MenuItem::Kind::Chart) loadHistory();  // the chart's current range
    }
}

void App::add(const std::string& title, Command command, bool checked, bool enabled) {
    menu.append(MenuItem{MenuItem::Kind::Action, title, command, checked, enabled});
}

void App::toggleNotify() {
    Settings::setNotify(!Settings::notify());
}

void App::togglePanel() {
    // Without a tray the badge is the only surface left: the row is disabled then.
    if (!item.shown()) return;
    Settings::setPanel(!Settings::panel());
    placePanel();
}

void App::placePanel() {
    const bool wanted = Settings::panel() || !item.shown();
    if (panelOnScreen == wanted) return;
    panelOnScreen = wanted;
    if (wanted)
        panel.orderFront();
    else
        panel.orderOut();
}

void App::toggleLock() {
    Settings::setPanelLocked(!Settings::panelLocked());
    panel.setMovable(!Settings::panelLocked());
}

void App::refresh() {
    fetch();
}

void App::openCabinet() {
    const std::string url = Settings::url();
    if (isWebAddress(url)) platform.browser.open(url);
}

void App::quit() {
    platform.application.terminate();
}

void App::toggleLogin() {
    if (const auto failure = LaunchAtLogin(platform.loginItems).toggle())
        notify(LaunchAtLogin::kFailureTitle, *failure, true);
}

}  // namespace glucolamp
