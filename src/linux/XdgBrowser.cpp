#include "linux/XdgBrowser.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

namespace glucolamp {
namespace {

// In the child before it runs xdg-open: a session of its own, and the default action for every
// signal with none blocked, whatever the application ignores or blocks. Async-signal-safe calls
// only.
void startClean(gpointer) {
    ::setsid();
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

void XdgBrowser::open(const std::string& url) {
    if (url.empty() || url.front() == '-') return;
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
    // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib reaps the child itself.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL);
    g_spawn_async(nullptr, argv, nullptr, flags, startClean, nullptr, nullptr, nullptr);
}

}  // namespace glucolamp
