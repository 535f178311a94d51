#pragma once

#include "platform/Platform.h"
#include "platform/fake/FakeBrowser.h"
#include "platform/fake/FakeCalendar.h"
#include "platform/fake/FakeChildProcess.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDefaults.h"
#include "platform/fake/FakeInterfaceList.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMainQueue.h"
#include "platform/fake/FakeMenu.h"
#include "platform/fake/FakeNotifier.h"
#include "platform/fake/FakePanelWindow.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeSignInDialog.h"
#include "platform/fake/FakeStatusItem.h"
#include "platform/fake/FakeWorkQueue.h"
#include "platform/fake/Trace.h"

namespace glucolamp::fake {

// Every platform capability as a recording fake, with the control interface tests need.
// Making one installs its defaults, secrets, child process and interface list as the
// backends of Settings and Net (and resets Net's remembered route).
class FakePlatform {
public:
    FakePlatform();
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
    FakeDefaults defaults;
    FakeSecretStore secrets;
    FakeChildProcess processes;
    FakeInterfaceList interfaces;
    FakeStatusItem item{trace};
    FakeMenu menu{trace};
    FakePanelWindow panelWindow{trace};
    FakeCalendar calendar;
    FakeSignInDialog dialog{trace};
    FakeNotifier notifier{trace};
    FakeLoginItems loginItems;
    FakeBrowser browser;
    FakeApplication application;

    Platform platform{clock,    main,   work,     item,       menu,    panelWindow,
                      calendar, dialog, notifier, loginItems, browser, application};
};

}  // namespace glucolamp::fake
