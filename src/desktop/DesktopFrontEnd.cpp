#include "desktop/DesktopFrontEnd.h"

#include <QCoreApplication>
#include <vector>

#include "desktop/DBusMenu.h"

namespace glucolamp {

DesktopFrontEnd::DesktopFrontEnd(QtMainQueue& mainQueue, LinuxServices& services)
    : platform_(services.platform(mainQueue, item_, menu_, badgeWindow_, dialog_, application_)),
      app_(App::create(platform_)) {
    std::weak_ptr<App> weak = app_;
    menu_.hostChart(app_->chart(), services.clock, services.calendar);
    menu_.onAboutToOpen = [weak] {
        if (auto a = weak.lock()) a->rebuildMenu();
    };
    // The host's menu of the rows (a D-Bus menu) reads the same rows and runs the same commands.
    DBusMenu& hostMenu = item_.statusNotifier().dbusMenu();
    hostMenu.rows = [weak] {
        auto a = weak.lock();
        return a ? a->menuRows() : std::vector<MenuItem>{};
    };
    hostMenu.onCommand = [weak](Command command) {
        if (auto a = weak.lock()) a->perform(command);
    };
    menu_.onCommand = [weak, &hostMenu](Command command) {
        if (auto a = weak.lock()) a->perform(command);
        hostMenu.refresh();  // a host that shows its menu without asking first shows the new checks
    };
    item_.onShownChanged = [weak] {
        if (auto a = weak.lock()) a->trayChanged();
    };
    badgeWindow_.onMouseDown = [weak] {
        if (auto a = weak.lock()) a->badge().mouseDown();
    };
    badgeWindow_.onMouseUp = [weak] {
        if (auto a = weak.lock()) a->badge().mouseUp();
    };
    badgeWindow_.onScreensChanged = [weak] {
        if (auto a = weak.lock()) a->badge().workAreaChanged();
    };
}

void DesktopFrontEnd::shutDown() {
    menu_.dropChart();
    QCoreApplication::removePostedEvents(nullptr);
    app_.reset();
}

}  // namespace glucolamp
