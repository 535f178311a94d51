// The desktop application: a tray icon, its menu with the chart, the badge and the sign-in
// dialog over the core, with the real Linux services behind it.
#include <QApplication>
#include <QTimer>

#include "app/App.h"
#include "desktop/QtApplication.h"
#include "desktop/QtMainQueue.h"
#include "desktop/QtMenu.h"
#include "desktop/QtPanelWindow.h"
#include "desktop/QtSignInDialog.h"
#include "desktop/TrayStatusItem.h"
#include "linux/LinuxServices.h"
#include "settings/Settings.h"

int main(int argc, char** argv) {
    using namespace glucolamp;
    // The badge must stay where the user put it and above other windows, which Wayland does not
    // let a client ask for; under XWayland it can. The user's own choice of platform stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glucolamp"));
    QApplication::setDesktopFileName(QString::fromLatin1(Settings::kService));
    // A status-area application: closing the dialog or hiding the badge must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Before the services, so that it outlives the worker thread that posts to it.
    QtMainQueue mainQueue;
    LinuxServices services;
    QtMenu menu;
    TrayStatusItem item(menu);
    QtPanelWindow panelWindow;
    QtSignInDialog dialog;
    QtApplication application;
    Platform platform = services.platform(mainQueue, item, menu, panelWindow, dialog, application);

    std::shared_ptr<App> app = App::create(platform);
    std::weak_ptr<App> weak = app;
    menu.hostChart(app->chart, services.clock, services.calendar);
    menu.onNeedsUpdate = [weak] {
        if (auto a = weak.lock()) a->menuNeedsUpdate();
    };
    menu.onCommand = [weak](Command command) {
        if (auto a = weak.lock()) a->perform(command);
    };
    item.onShownChanged = [weak] {
        if (auto a = weak.lock()) a->render();
    };
    panelWindow.onMouseDown = [weak] {
        if (auto a = weak.lock()) a->panel.mouseDown();
    };
    panelWindow.onMouseUp = [weak] {
        if (auto a = weak.lock()) a->panel.mouseUp();
    };

    // Launching finishes once the event loop runs, as the sign-in dialog needs one.
    QTimer::singleShot(0, &qt, [app] { app->applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    menu.dropChart();  // its widget points into the App, which may go first
    return status;
}
