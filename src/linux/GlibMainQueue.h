#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Queues.h"

namespace glucolamp {

// The main queue over a GLib main context (the default one unless told otherwise).
// Supports:
// - posting from any thread: tasks run on the context's thread, strictly in the order posted,
//   never inline, even when posted from that thread;
// - repeating timers, whole-second intervals on GLib's second timers so that wake-ups coalesce
//   with the rest of the session.
// Does not: cancel a single timer (they live as long as the queue), run the loop itself.
class GlibMainQueue : public MainQueue {
public:
    explicit GlibMainQueue(GMainContext* context = nullptr);
    ~GlibMainQueue() override;  // removes its sources; tasks still waiting are dropped unrun
    GlibMainQueue(const GlibMainQueue&) = delete;
    GlibMainQueue& operator=(const GlibMainQueue&) = delete;

    void post(std::function<void()> task) override;
    void addRepeatingTimer(double intervalSeconds, std::function<void()> fire) override;
    void postAfter(double delaySeconds, std::function<void()> task) override;

    // Drops the tasks that wait to run (they may hold objects that must die before the loop's
    // owner tears the rest down).
    void discardPending();

private:
    static gboolean drain(gpointer self);
    void runPosted();

    GMainContext* context_;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    GSource* drainSource_ = nullptr;  // attached while tasks wait; guarded by mutex_
    std::vector<GSource*> timers_;
    std::vector<std::unique_ptr<std::function<void()>>> timerCallbacks_;
};

}  // namespace glucolamp
