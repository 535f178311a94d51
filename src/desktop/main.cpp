// The desktop application: a tray icon, its menu with the chart, the badge and the sign-in
// dialog over the core, with the real Linux services behind it.
#include <QApplication>
#include <QTimer>
#include <iostream>

#include "desktop/DesktopFrontEnd.h"
#include "desktop/DisplayCheck.h"
#include "desktop/SingleInstance.h"
#include "linux/BackOnlineWatcher.h"
#include "linux/CommandLine.h"
#include "linux/QuitSignals.h"
#include "settings/Settings.h"

namespace {

constexpr const char* kUsage =
    "usage: glucolamp [--help | --version]\n"
    "Shows the current blood-sugar reading from your glucose service in the desktop's status\n"
    "area, with a menu (the state in words, a chart of the last hours, the commands) and a small\n"
    "badge on the screen.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/glucolamp/settings.json (by default ~/.config/glucolamp/settings.json).\n"
    "Access token: the keyring (Secret Service) item service=org.glucolamp.Glucolamp account=token.\n"
    "Without a desktop, glucolamp-line shows the reading in a terminal or a status bar.\n";

constexpr const char* kNoDisplay =
    "glucolamp: no display to draw on (neither X11 nor Wayland answered); for terminals and status bars, run "
    "glucolamp-line";
constexpr const char* kNoSessionBus =
    "glucolamp: the session bus is out of reach: a second glucolamp started now would not find this one";
constexpr const char* kNoAnswer = "glucolamp: another glucolamp runs in this session but could not be reached";
constexpr const char* kPlatformFailed =
    "glucolamp: no display to draw on (Qt's platform plugin could not start); for terminals and status bars, run "
    "glucolamp-line";

}  // namespace

int main(int argc, char** argv) {
    using namespace glucolamp;
    const ProgramInfo program{"glucolamp", GLUCOLAMP_VERSION, kUsage};
    if (auto status = handleCommandLine(program, argc, argv, std::cout, std::cerr)) return *status;
    if (!displayReachable()) {
        std::cerr << kNoDisplay << std::endl;
        return 1;
    }
    // The badge must stay where the user put it and above other windows, which Wayland does not
    // let a client ask for; under XWayland it can. The user's own choice of platform stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt still gives up on a display that answered above but will not take a window (the
    // platform plugin missing, say); it then ends the process with a line of the same kind.
    PlatformStartGuard guard(kPlatformFailed);
    QApplication qt(argc, argv);
    guard.started();
    QApplication::setApplicationName(QStringLiteral("Glucolamp"));
    QApplication::setDesktopFileName(QString::fromLatin1(Settings::kAppId));
    // A status-area application: closing the dialog or hiding the badge must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // One per session: autostart and a start from the applications menu would otherwise give two
    // items, two badges and every alert twice. Before anything is shown or polled.
    SingleInstance instance;
    for (int attempt = 0;; ++attempt) {
        const SingleInstance::Claim claim = instance.claim();
        if (claim == SingleInstance::Claim::Owned) break;
        if (claim == SingleInstance::Claim::NoBus) {
            std::cerr << kNoSessionBus << std::endl;
            break;
        }
        if (instance.askRunningToShow()) return 0;
        if (attempt == 2) {  // the owner keeps leaving as this one arrives
            std::cerr << kNoAnswer << std::endl;
            return 1;
        }
    }

    // Before the services, so that it outlives the worker thread that posts to it.
    QtMainQueue mainQueue;
    LinuxServices services;
    DesktopFrontEnd desktop(mainQueue, services);
    std::weak_ptr<App> weak = desktop.weakApp();
    instance.setShowHandler([weak] {
        if (auto a = weak.lock()) a->activate();
    });

    // A session logging out, Ctrl-C, a closed terminal: a request under way (a sign-in's too) is
    // stopped at once, then the event loop ends.
    QuitSignals quitSignals([&services, &desktop] {
        services.processes.stopAll();
        desktop.application().quit();
    });

    // The start-up sequence runs once the event loop does, as the sign-in dialog needs one.
    QTimer::singleShot(0, &qt, [weak] {
        if (auto a = weak.lock()) a->start();
    });
    // Qt's event loop runs GLib's default context, where the watcher calls back.
    BackOnlineWatcher backOnline([weak] {
        if (auto a = weak.lock()) a->backOnline();
    });
    const int status = QApplication::exec();

    // Nothing runs after its owner is gone: the running request ends now (a keyring read under
    // way too), the queued ones are dropped with what they hold, and the App goes before the
    // parts it uses. The settings and the badge's frame are already on disk: both are written at
    // every change.
    services.stopWork();
    desktop.shutDown();
    return status;
}
