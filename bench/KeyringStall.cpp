// The main thread's longest stall while the application runs: the App on a GLib main loop with
// the real Linux services (the keyring, curl, the settings file), as glucolamp-line runs it,
// with a 5 ms timer on the same loop that records how late each of its ticks comes. Meanwhile
// the menu is rebuilt every second (an opening), the badge clicked every 3 s (a rebuild and a
// pop-up), a poll asked for every 10 s, on top of the App's own polls and redraws.
// bench/keyring_stall.sh runs it with the keyring daemon stopped. Reports; asserts nothing.
// Usage: glucolamp-keyring-stall [seconds, default 60]
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/App.h"
#include "line/HeadlessBadgeWindow.h"
#include "line/LineStatusItem.h"
#include "line/LoopApplication.h"
#include "line/NullMenu.h"
#include "line/TerminalSignInDialog.h"
#include "linux/GlibMainQueue.h"
#include "linux/LinuxServices.h"

namespace glucolamp {
namespace {

constexpr std::int64_t kTickUs = 5000;

struct Probe {
    std::int64_t start = 0;
    std::int64_t last = 0;
    std::vector<std::int64_t> lateUs;  // how late each tick came
    std::int64_t worstUs = 0;
    std::int64_t worstAtUs = 0;  // when it ended, from the start
};

gboolean tick(gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    const std::int64_t now = g_get_monotonic_time();
    const std::int64_t late = std::max<std::int64_t>(0, now - probe->last - kTickUs);
    probe->lateUs.push_back(late);
    if (late > probe->worstUs) {
        probe->worstUs = late;
        probe->worstAtUs = now - probe->start;
    }
    probe->last = now;
    return G_SOURCE_CONTINUE;
}

int run(int seconds) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    Probe probe;
    {
        LinuxServices services;
        GlibMainQueue mainQueue;
        LineStatusItem item([](std::string_view) { return true; });  // the status lines, not needed here
        NullMenu menu;
        HeadlessBadgeWindow badgeWindow;
        TerminalSignInDialog dialog;  // without a terminal it cancels at once
        LoopApplication application(loop);
        Platform platform = services.platform(mainQueue, item, menu, badgeWindow, dialog, application);
        auto app = App::create(platform);

        struct Step {
            int everyMs;
            std::function<void()> act;
        };
        std::vector<Step> steps = {
            {1000, [&] { app->rebuildMenu(); }},
            {3000,
             [&] {
                 app->badge().mouseDown();
                 app->badge().mouseUp();
             }},
            {10000, [&] { app->refresh(); }},
        };
        for (auto& step : steps)
            g_timeout_add(
                step.everyMs,
                [](gpointer s) -> gboolean {
                    static_cast<Step*>(s)->act();
                    return G_SOURCE_CONTINUE;
                },
                &step);
        mainQueue.post([&] { app->start(); });
        probe.start = probe.last = g_get_monotonic_time();
        g_timeout_add(kTickUs / 1000, tick, &probe);
        g_timeout_add_seconds(
            seconds,
            [](gpointer l) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(l));
                return G_SOURCE_REMOVE;
            },
            loop);
        g_main_loop_run(loop);

        services.processes.stopAll();
        services.work.shutdown();
        mainQueue.discardPending();
        std::printf("status at the end: %s\n", app->state().lastError.c_str());
        app.reset();
    }
    g_main_loop_unref(loop);

    std::vector<std::int64_t> late = probe.lateUs;
    std::sort(late.begin(), late.end());
    const auto at = [&](double q) { return late.empty() ? 0 : late[static_cast<std::size_t>(q * (late.size() - 1))]; };
    std::printf("ticks: %zu of %d ms over %d s\n", late.size(), static_cast<int>(kTickUs / 1000), seconds);
    std::printf(
        "main thread, longest stall: %.1f ms, %.1f s after the start (99th percentile %.1f ms, median %.1f ms)\n",
        static_cast<double>(at(1.0)) / 1000, static_cast<double>(probe.worstAtUs) / 1e6,
        static_cast<double>(at(0.99)) / 1000, static_cast<double>(at(0.5)) / 1000);
    return 0;
}

}  // namespace
}  // namespace glucolamp

int main(int argc, char** argv) {
    return glucolamp::run(argc > 1 ? std::atoi(argv[1]) : 60);
}
