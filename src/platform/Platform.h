#pragma once

#include "platform/BadgeWindow.h"
#include "platform/Calendar.h"
#include "platform/ChildProcess.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/InterfaceList.h"
#include "platform/Queues.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "platform/SignInDialog.h"
#include "platform/StatusArea.h"

namespace glucolamp {

// Everything the App sees of the machine it runs on, handed to it at creation. Each part must
// outlive the App.
struct Platform {
    Clock& clock;
    MainQueue& main;
    WorkQueue& work;
    StatusItem& item;
    Menu& menu;
    BadgeWindow& badgeWindow;
    Calendar& calendar;
    SignInDialog& dialog;
    Notifier& notifier;
    SoundPlayer& sounds;
    Autostart& autostart;
    Browser& browser;
    Application& application;
    SettingsStore& settingsStore;
    SecretStore& secrets;
    ChildProcess& processes;
    InterfaceList& interfaces;
};

}  // namespace glucolamp
