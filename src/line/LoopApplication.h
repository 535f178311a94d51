#pragma once

#include <glib.h>

#include "platform/Desktop.h"

namespace glucolamp {

// The quit command ends the GLib main loop; main then tears everything down in order.
class LoopApplication : public Application {
public:
    explicit LoopApplication(GMainLoop* loop) : loop_(loop) {}
    void quit() override { g_main_loop_quit(loop_); }

private:
    GMainLoop* loop_;
};

}  // namespace glucolamp
