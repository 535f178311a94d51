// glucolamp-line: the reading as lines of JSON for status bars and machines without a desktop.
// Standard output carries nothing but those lines; the sign-in prompts go to the terminal.

#include <glib-unix.h>
#include <glib.h>
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "app/App.h"
#include "line/DeferringNotifier.h"
#include "line/DeferringSoundPlayer.h"
#include "line/HeadlessBadgeWindow.h"
#include "line/LineStatusItem.h"
#include "line/LoopApplication.h"
#include "line/NullMenu.h"
#include "line/TerminalSignInDialog.h"
#include "linux/BackOnlineWatcher.h"
#include "linux/BusNameWatch.h"
#include "linux/CommandLine.h"
#include "linux/GlibMainQueue.h"
#include "linux/LinuxServices.h"
#include "linux/QuitSignals.h"

namespace glucolamp {
namespace {

constexpr const char* kUsage =
    "usage: glucolamp-line [--help | --version]\n"
    "Prints the current blood-sugar reading from your glucose service as one line of JSON after\n"
    "every redraw, for status bars and terminals:\n"
    "  {\"text\":\"6,0→\",\"tooltip\":\"…\",\"class\":\"normal\"}  (class: normal, low, high or stale)\n"
    "Started in a terminal without a stored token, it asks for the e-mail and the password.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Signals: SIGUSR1 polls the service at once; SIGINT and SIGTERM end it.\n"
    "Settings: $XDG_CONFIG_HOME/glucolamp/settings.json (by default ~/.config/glucolamp/settings.json).\n"
    "Access token: the keyring (Secret Service) item service=org.glucolamp.Glucolamp account=token.\n";

// The desktop application's name on the session bus while it runs.
constexpr const char* kDesktopAppName = "org.glucolamp.Glucolamp";

gboolean refreshNow(gpointer weakApp) {
    if (auto app = static_cast<std::weak_ptr<App>*>(weakApp)->lock()) app->refresh();
    return G_SOURCE_CONTINUE;
}

int run() {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    {
        LinuxServices services;
        GlibMainQueue mainQueue;
        // A line goes out when a poll changed what is shown; the heap's free pages go back to the
        // system then, so that an answer that needed much memory leaves none of it resident.
        LineStatusItem item(
            [write = LineStatusItem::writerTo(STDOUT_FILENO)](std::string_view line) {
                const bool written = write(line);
                malloc_trim(0);
                return written;
            },
            [loop] { g_main_loop_quit(loop); });  // the status bar went away
        NullMenu menu;
        HeadlessBadgeWindow badgeWindow;
        TerminalSignInDialog dialog;
        LoopApplication application(loop);
        // Beside the desktop application, which posts the same alerts, this one stays quiet.
        DeferringNotifier notifier(services.notifier);
        DeferringSoundPlayer sounds(services.sounds);
        bool desktopAppSeen = false;
        BusNameWatch desktopApp(kDesktopAppName, [&](bool running) {
            notifier.setDesktopAppRunning(running);
            sounds.setDesktopAppRunning(running);
            if (running)
                std::fputs("glucolamp-line: glucolamp runs in this session and gives the alerts\n", stderr);
            else if (desktopAppSeen)
                std::fputs("glucolamp-line: glucolamp has ended; the alerts come from here again\n", stderr);
            desktopAppSeen = desktopAppSeen || running;
        });
        const Platform real = services.platform(mainQueue, item, menu, badgeWindow, dialog, application);
        Platform platform{real.clock,       real.main,      real.work,        real.item,          real.menu,
                          real.badgeWindow, real.calendar,  real.dialog,      notifier,           sounds,
                          real.autostart,   real.browser,   real.application, real.settingsStore, real.secrets,
                          real.processes,   real.interfaces};

        auto app = App::create(platform);
        std::weak_ptr<App> weakApp = app;
        mainQueue.post([&weakApp] {
            if (auto launched = weakApp.lock()) launched->start();
        });
        const guint refreshSource = g_unix_signal_add(SIGUSR1, refreshNow, &weakApp);
        auto quitSignals = std::make_unique<QuitSignals>([loop] { g_main_loop_quit(loop); });

        BackOnlineWatcher backOnline([&weakApp] {
            if (auto app = weakApp.lock()) app->backOnline();
        });

        g_main_loop_run(loop);

        // From here a second Ctrl-C or SIGTERM ends the process at once: GLib puts the default
        // actions back when the last source of a signal goes.
        g_source_remove(refreshSource);
        quitSignals.reset();
        // A request under way is stopped (its curl killed and reaped, a keyring read given up),
        // the queued ones are dropped, and a result posted too late to be applied goes with the
        // App's last references before the platform parts go.
        services.stopWork();
        mainQueue.discardPending();
        app.reset();
    }
    g_main_loop_unref(loop);
    return 0;
}

}  // namespace
}  // namespace glucolamp

int main(int argc, char** argv) {
#ifdef M_ARENA_MAX
    // The threads (the work queue, the keyring's and the notifications' loops, GLib's own) sleep
    // nearly all the time, so one malloc arena serves them without contention; an arena of each
    // thread's own would keep pages resident for the whole session. Set before any thread starts.
    mallopt(M_ARENA_MAX, 1);
#endif
#ifdef M_MMAP_THRESHOLD
    // An answer's buffers (up to a megabyte of body, its copies, the parse) are mapped apart and
    // given back whole when freed. Left to itself, malloc raises this bound after the first such
    // buffer and keeps the next ones in its heap, resident for the rest of the session.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const glucolamp::ProgramInfo program{"glucolamp-line", GLUCOLAMP_VERSION, glucolamp::kUsage};
    if (auto answer = glucolamp::readCommandLine(program, argc, argv)) {
        std::fputs(answer->out.c_str(), stdout);
        std::fputs(answer->err.c_str(), stderr);
        return answer->status;
    }
    // A status bar that goes away shows up as a failed write, which ends the loop.
    std::signal(SIGPIPE, SIG_IGN);
    return glucolamp::run();
}
