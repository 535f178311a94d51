/*
 * Drives a private GLib context on its own thread, from construction until quit.
 */
#include "linux/GlibLoopThread.h"

namespace glucolamp {

GlibLoopThread::GlibLoopThread()
    : context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)),
      queue_(context_),
      thread_([this] { run(); }) {}

GlibLoopThread::~GlibLoopThread() {
    if (thread_.joinable()) {
        // Posted rather than called directly: g_main_loop_run() sets the running flag itself, so a
        // quit made before the thread got there would be lost.
        queue_.post([this] { quit(); });
        join();
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void GlibLoopThread::quit() {
    g_main_loop_quit(loop_);
}

void GlibLoopThread::join() {
    thread_.join();
}

void GlibLoopThread::run() {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
}

}  // namespace glucolamp
