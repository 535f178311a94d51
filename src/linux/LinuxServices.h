#pragma once

#include "linux/AutostartEntry.h"
#include "linux/DesktopNotifier.h"
#include "linux/LocalCalendar.h"
#include "linux/SecretServiceStore.h"
#include "linux/SettingsFile.h"
#include "linux/SpawnedProcess.h"
#include "linux/SystemClock.h"
#include "linux/SystemInterfaces.h"
#include "linux/ThreadWorkQueue.h"
#include "linux/XdgBrowser.h"
#include "platform/Platform.h"

namespace glucolamp {

// Every real Linux service behind the core's interfaces. Making one installs the backends of
// Settings and Net; the front ends add their own main queue, status item, menu, panel window,
// dialog and application. One per process, kept until the event loop has returned.
struct LinuxServices {
    LinuxServices();
    ~LinuxServices();
    LinuxServices(const LinuxServices&) = delete;
    LinuxServices& operator=(const LinuxServices&) = delete;

    // The whole platform: these services with the front end's own parts.
    Platform platform(MainQueue& main, StatusItem& item, Menu& menu, PanelWindow& panelWindow, SignInDialog& dialog,
                      Application& application) {
        return {clock,    main,   work,     item,       menu,    panelWindow,
                calendar, dialog, notifier, loginItems, browser, application};
    }

    SystemClock clock;
    LocalCalendar calendar;
    SettingsFile defaults{SettingsFile::defaultPath()};
    SecretServiceStore secrets;
    SpawnedProcess processes;
    SystemInterfaces interfaces;
    DesktopNotifier notifier;
    // Starts the running front end itself at login.
    AutostartEntry loginItems{AutostartEntry::defaultPath(), AutostartEntry::execLineForRunning(ownExecutable())};
    XdgBrowser browser;
    ThreadWorkQueue work;

private:
    static std::filesystem::path ownExecutable();
};

}  // namespace glucolamp
