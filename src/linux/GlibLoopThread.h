#pragma once

#include <glib.h>

#include <thread>

#include "linux/GlibMainQueue.h"

namespace glucolamp {

// A GLib main loop on a thread of its own, over a main context of its own.
// - queue() posts to the thread from any thread; its timers fire there.
// - The context is the thread's default while the loop runs, so GIO calls started there
//   complete there.
// - quit(), on the thread, ends the loop; what is already due then still runs (completions of
//   cancelled calls) before the thread ends.
// - The destructor waits for the thread, quitting the loop itself unless a task already did;
//   tasks still waiting are dropped unrun.
class GlibLoopThread {
public:
    GlibLoopThread();
    ~GlibLoopThread();
    GlibLoopThread(const GlibLoopThread&) = delete;
    GlibLoopThread& operator=(const GlibLoopThread&) = delete;

    GlibMainQueue& queue() { return queue_; }
    void quit();  // on the loop's thread
    // Waits until the loop has quit and the thread has ended.
    void join();

private:
    void run();

    GMainContext* const context_;
    GMainLoop* const loop_;
    GlibMainQueue queue_;
    std::thread thread_;
};

}  // namespace glucolamp
