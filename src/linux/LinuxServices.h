#pragma once

#include <filesystem>

#include "linux/AutostartEntry.h"
#include "linux/DesktopNotifier.h"
#include "linux/LocalCalendar.h"
#include "linux/SecretServiceStore.h"
#include "linux/SettingsFile.h"
#include "linux/SpawnedProcess.h"
#include "linux/SystemClock.h"
#include "linux/SystemInterfaces.h"
#include "linux/ThemeSoundPlayer.h"
#include "linux/ThreadWorkQueue.h"
#include "linux/XdgBrowser.h"
#include "platform/Platform.h"

namespace glucolamp {

// Every real Linux service behind the core's interfaces; the front ends add their own main
// queue, status item, menu, badge window, dialog and application. One per process, kept until
// the App is gone.
struct LinuxServices {
    LinuxServices() = default;
    ~LinuxServices();
    LinuxServices(const LinuxServices&) = delete;
    LinuxServices& operator=(const LinuxServices&) = delete;

    // The whole platform: these services with the front end's own parts.
    Platform platform(MainQueue& main, StatusItem& item, Menu& menu, BadgeWindow& badgeWindow, SignInDialog& dialog,
                      Application& application) {
        return {clock,  main,      work,    item,        menu,     badgeWindow, calendar,  dialog,    notifier,
                sounds, autostart, browser, application, settings, secrets,     processes, interfaces};
    }

    // For quitting: the running request's curl is stopped and reaped, a keyring read under way
    // is given up, the queued work is dropped, and the work thread has ended on return.
    void stopWork();

    SystemClock clock;
    LocalCalendar calendar;
    SettingsFile settings{SettingsFile::defaultPath()};
    SecretServiceStore secrets;
    SpawnedProcess processes;
    SystemInterfaces interfaces;
    ThemeSoundPlayer sounds;
    DesktopNotifier notifier;
    // Starts the running front end itself at login.
    AutostartEntry autostart{AutostartEntry::defaultPath(), AutostartEntry::execLineForRunning(ownExecutable())};
    XdgBrowser browser;
    ThreadWorkQueue work;

private:
    static std::filesystem::path ownExecutable();
};

}  // namespace glucolamp
