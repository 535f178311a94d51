#pragma once

#include <memory>

#include "app/App.h"
#include "desktop/QtApplication.h"
#include "desktop/QtBadgeWindow.h"
#include "desktop/QtMainQueue.h"
#include "desktop/QtMenu.h"
#include "desktop/QtSignInDialog.h"
#include "desktop/StatusItemChooser.h"
#include "linux/LinuxServices.h"

namespace glucolamp {

// The desktop's windows and bus objects (the menu with the chart, the status item and its D-Bus
// menu, the badge, the sign-in dialog) and the App over them.
// - Built after the main queue and the services, which outlive it; it creates the App.
// - Every user event (our menu, the host's menu of the rows, the badge, the tray coming and
//   going) reaches the App while it lives, and none after: each holds it weakly.
// - shutDown(), once the services' work has stopped: the chart leaves the menu (its widget
//   points into the App), results still posted are dropped, and the App goes before the parts
//   it uses.
class DesktopFrontEnd {
public:
    DesktopFrontEnd(QtMainQueue& mainQueue, LinuxServices& services);
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    App& app() { return *app_; }
    std::weak_ptr<App> weakApp() const { return app_; }
    QtApplication& application() { return application_; }
    void shutDown();

private:
    QtMenu menu_;
    StatusItemChooser item_{menu_};
    QtBadgeWindow badgeWindow_;
    QtSignInDialog dialog_;
    QtApplication application_;
    Platform platform_;
    std::shared_ptr<App> app_;
};

}  // namespace glucolamp
