// The smallest program of glucolamp-line's kind, to measure it against: a GLib main loop that
// prints a line of JSON every 15 seconds and ends on SIGTERM.
#include <glib-unix.h>
#include <glib.h>

#include <cstdio>

namespace {

gboolean printLine(gpointer) {
    std::fputs("{\"text\":\"6,0→\",\"tooltip\":\"\",\"class\":\"normal\"}\n", stdout);
    std::fflush(stdout);
    return G_SOURCE_CONTINUE;
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    printLine(nullptr);
    g_timeout_add_seconds(15, printLine, nullptr);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
