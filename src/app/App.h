#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "chart/ChartView.h"
#include "panel/FloatPanel.h"
#include "platform/Platform.h"
#include "reading/Reading.h"

namespace glucolamp {

// The application: it owns the run-time state and the views, runs the launch sequence, and is
// where the timers, the menu, the chart and the badge lead. One per process, made before the
// event loop starts and kept until the process ends. Its state is read and written on the main
// thread only; work-queue tasks hold it strongly, timers and callbacks weakly.
class App : public std::enable_shared_from_this<App> {
public:
    static std::shared_ptr<App> create(Platform& platform);

    // The launch sequence, once the event loop runs.
    void applicationDidFinishLaunching();

    // Before every opening of the status menu: rebuilds it.
    void menuNeedsUpdate();
    // A menu item was chosen.
    void perform(Command command);

    // Commands.
    void toggleNotify();
    void togglePanel();
    void toggleLock();
    void refresh();
    void openCabinet();
    void login();
    void logout();
    void quit();
    void toggleLogin();

    // The poll of the current reading and the status display.
    void fetch();
    void render();
    std::string shortText() const;
    std::string tooltip() const;
    std::optional<std::int64_t> measurementAge(Time now) const;

    // Alerts.
    void checkAlerts();
    void notify(const std::string& title, const std::string& body, bool force);
    bool due(const std::string& key, double minutes);

    void loadHistory();
    void showLogin();
    // Shows or hides the badge as the setting says, or shows it when no tray shows the item.
    void placePanel();

    // The state, in declaration order.
    Platform& platform;
    StatusItem& item;
    Menu& menu;
    ChartView chart;
    FloatPanel panel;
    Reading data;
    Time lastOk = kDistantPast;
    std::string lastError = "подключение…";
    bool fetching = false;
    std::optional<std::string> prevStatus;
    std::optional<std::string> prevTrend;
    std::map<std::string, Time> lastNotified;
    std::optional<bool> panelOnScreen;  // what placePanel last did; nothing before launch
    WorkQueue& queue;

private:
    explicit App(Platform& platform);
    Time now() const { return platform.clock.now(); }
    // Appends one action item to the menu.
    void add(const std::string& title, Command command, bool checked = false, bool enabled = true);
};

}  // namespace glucolamp
