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

namespace glucolamp {

// Every real Linux service behind the core's interfaces. Making one installs the backends of
// Settings and Net; the front ends add their own main queue, status item, menu, panel window,
// dialog and application. One per process, kept until the event loop has returned.
struct LinuxServices {
    LinuxServices();
    ~LinuxServices();
    LinuxServices(const LinuxServices&) = delete;
    LinuxServices& operator=(const LinuxServices&) = delete;

    SystemClock clock;
    LocalCalendar calendar;
    SettingsFile defaults{SettingsFile::defaultPath()};
    SecretServiceStore secrets;
    SpawnedProcess processes;
    SystemInterfaces interfaces;
    DesktopNotifier notifier;
    // Starts the running front end itself at login.
    AutostartEntry loginItems{AutostartEntry::defaultPath(), AutostartEntry::execLineFor(ownExecutable())};
    XdgBrowser browser;
    ThreadWorkQueue work;

private:
    static std::filesystem::path ownExecutable();
};

}  // namespace glucolamp
