#include "linux/XdgBrowser.h"

#include <glib.h>

#include "linux/Spawn.h"

namespace glucolamp {

void XdgBrowser::open(const std::string& url) {
    if (url.empty() || url.front() == '-') return;
    const auto child = Spawn::start(Spawn::Request{.args = {"xdg-open", url},
                                                   .searchPath = true,
                                                   .input = Spawn::kNull,
                                                   .output = Spawn::kNull,
                                                   .newSession = true});
    // Reaped on the main loop when it ends; nobody waits for it.
    if (child)
        g_child_watch_add(
            *child, [](GPid, gint, gpointer) {}, nullptr);
}

}  // namespace glucolamp
