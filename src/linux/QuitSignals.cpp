/*
 * Turns three termination signals into calls of one callback through GLib event sources, which
 * live as long as the object.
 */
#include "linux/QuitSignals.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>

namespace glucolamp {

QuitSignals::QuitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sources_.push_back(g_unix_signal_add(
            signal,
            [](gpointer self) -> gboolean {
                static_cast<QuitSignals*>(self)->onSignal_();
                // Keeps the source installed, so a second signal is heard too.
                return G_SOURCE_CONTINUE;
            },
            this));
}

QuitSignals::~QuitSignals() {
    for (unsigned source : sources_) g_source_remove(source);
}

}  // namespace glucolamp
