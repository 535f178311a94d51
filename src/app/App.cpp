#include "app/App.h"

#include "settings/Settings.h"

namespace glucolamp {

App::App(Platform& p)
    : platform(p), item(p.item), menu(p.menu), chart(Rect{0, 0, 380, 190}), panel(p.panelWindow), queue(p.work) {}

std::shared_ptr<App> App::create(Platform& platform) {
    return std::shared_ptr<App>(new App(platform));
}

void App::applicationDidFinishLaunching() {
    item.setAutosaveName(Settings::service() + ".item");
    item.setBehavior(0);
    menu.setDelegate();
    item.attachMenu();

    std::weak_ptr<App> weak = weak_from_this();
    chart.onRange = [weak](std::int64_t) {
        if (auto app = weak.lock()) app->loadHistory();
    };
    panel.onClick = [weak] {
        auto app = weak.lock();
        if (!app) return;
        app->menuNeedsUpdate();
        const Rect frame = app->panel.window().frame();
        app->menu.popUp(Point{frame.minX(), frame.maxY() + 4});  // just under the badge's left corner
    };

    panelOnScreen = false;  // the badge's window is made hidden
    placePanel();
    platform.notifier.requestPermission();
    if (Settings::token().empty()) showLogin();
    render();
    fetch();

    platform.main.addRepeatingTimer(30, [weak] {
        if (auto app = weak.lock()) app->fetch();
    });
    platform.main.addRepeatingTimer(15, [weak] {
        if (auto app = weak.lock()) app->render();
    });
}

void App::perform(Command command) {
    switch (command) {
        case Command::None: break;
        case Command::ToggleNotify: toggleNotify(); break;
        case Command::TogglePanel: togglePanel(); break;
        case Command::ToggleLock: toggleLock(); break;
        case Command::Refresh: refresh(); break;
        case Command::OpenCabinet: openCabinet(); break;
        case Command::Login: login(); break;
        case Command::Logout: logout(); break;
        case Command::ToggleLogin: toggleLogin(); break;
        case Command::Quit: quit(); break;
    }
}

}  // namespace glucolamp
