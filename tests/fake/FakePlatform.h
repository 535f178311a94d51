#pragma once

#include "fake/FakeAutostart.h"
#include "fake/FakeBadgeWindow.h"
#include "fake/FakeBrowser.h"
#include "fake/FakeCalendar.h"
#include "fake/FakeChildProcess.h"
#include "fake/FakeClock.h"
#include "fake/FakeInterfaceList.h"
#include "fake/FakeMainQueue.h"
#include "fake/FakeMenu.h"
#include "fake/FakeNotifier.h"
#include "fake/FakeSecretStore.h"
#include "fake/FakeSettingsStore.h"
#include "fake/FakeSignInDialog.h"
#include "fake/FakeSoundPlayer.h"
#include "fake/FakeStatusItem.h"
#include "fake/FakeWorkQueue.h"
#include "fake/Trace.h"
#include "net/ServiceClient.h"
#include "platform/Platform.h"
#include "settings/Settings.h"

namespace glucolamp::fake {

// Every platform capability as a recording fake, with the control interface tests need. A test
// that wants a real keyring or a real curl runner passes it in; the platform then hands that
// one to the App instead of the fake.
// The real backends a test may hand to the App in place of the fakes.
struct RealBackends {
    SecretStore* secrets = nullptr;
    ChildProcess* processes = nullptr;
    SettingsStore* settingsStore = nullptr;
    // A real worker thread: the test waits for it, settle() does not run it.
    WorkQueue* work = nullptr;
};

class FakePlatform {
public:
    FakePlatform() : FakePlatform(RealBackends{}) {}
    explicit FakePlatform(RealBackends real);
    // An App that queued work outlives the test's own reference to it: what the queues hold
    // goes first, while every fake it may call on its way out still exists.
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    // Runs work-queue tasks and the main-queue tasks they post until both are idle.
    void settle();
    // Moves the clock forward, firing timers on the way (work is left pending).
    void advance(double seconds) { main.advance(seconds); }

    Trace trace;
    FakeClock clock;
    FakeMainQueue main{clock, trace};
    FakeWorkQueue work{trace};
    FakeSettingsStore settingsStore;
    FakeSecretStore secrets;
    FakeChildProcess processes;
    FakeInterfaceList interfaces;
    FakeStatusItem item{trace};
    FakeMenu menu{trace};
    FakeBadgeWindow badgeWindow{trace};
    FakeCalendar calendar;
    FakeSignInDialog dialog{trace};
    FakeNotifier notifier{trace};
    FakeSoundPlayer sounds{trace};
    FakeAutostart autostart;
    FakeBrowser browser;
    FakeApplication application;

    Platform platform;
    // The settings and the connection as the App sees them, over the same stores and runner:
    // for tests to look at (or set up) what the App reads.
    Settings settings{platform.settingsStore, platform.secrets};
    ServiceClient net{settings, platform.processes, platform.interfaces};
};

}  // namespace glucolamp::fake
