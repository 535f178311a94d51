#pragma once

#include "platform/Application.h"
#include "platform/Browser.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/LoginItems.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Notifier.h"
#include "platform/PanelWindow.h"
#include "platform/SignInDialog.h"
#include "platform/StatusItem.h"
#include "platform/WorkQueue.h"

namespace glucolamp {

// What the App sees of the platform. Settings and Net get their own backends (Defaults,
// SecretStore, ChildProcess, InterfaceList) installed once at start-up.
struct Platform {
    Clock& clock;
    MainQueue& main;
    WorkQueue& work;
    StatusItem& item;
    Menu& menu;
    PanelWindow& panelWindow;
    Calendar& calendar;
    SignInDialog& dialog;
    Notifier& notifier;
    LoginItems& loginItems;
    Browser& browser;
    Application& application;
};

}  // namespace glucolamp
