#include "linux/GlibMainQueue.h"

#include <cmath>

namespace glucolamp {

GlibMainQueue::GlibMainQueue(GMainContext* context)
    : context_(g_main_context_ref(context ? context : g_main_context_default())) {}

GlibMainQueue::~GlibMainQueue() {
    for (GSource* timer : timers_) {
        g_source_destroy(timer);
        g_source_unref(timer);
    }
    {
        std::lock_guard lock(mutex_);
        if (drainSource_) {
            g_source_destroy(drainSource_);
            g_source_unref(drainSource_);
            drainSource_ = nullptr;
        }
    }
    tasks_.clear();
    g_main_context_unref(context_);
}

void GlibMainQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (drainSource_) return;  // one source drains everything, which keeps the order
    drainSource_ = g_idle_source_new();
    g_source_set_priority(drainSource_, G_PRIORITY_DEFAULT);
    g_source_set_callback(drainSource_, &GlibMainQueue::drain, this, nullptr);
    g_source_attach(drainSource_, context_);  // thread-safe; wakes the context
}

gboolean GlibMainQueue::drain(gpointer self) {
    static_cast<GlibMainQueue*>(self)->runPosted();
    return G_SOURCE_REMOVE;
}

void GlibMainQueue::runPosted() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
        g_source_unref(drainSource_);  // the context drops its own reference on return
        drainSource_ = nullptr;
    }
    // Tasks posted while the batch runs get a new source and run after it.
    for (auto& task : batch) task();
}

void GlibMainQueue::addRepeatingTimer(double intervalSeconds, std::function<void()> fire) {
    auto callback = std::make_unique<std::function<void()>>(std::move(fire));
    GSource* source;
    if (intervalSeconds >= 1 && std::floor(intervalSeconds) == intervalSeconds) {
        source = g_timeout_source_new_seconds(static_cast<guint>(intervalSeconds));
    } else {
        source = g_timeout_source_new(static_cast<guint>(std::max(0.0, std::round(intervalSeconds * 1000))));
    }
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_CONTINUE;
        },
        callback.get(), nullptr);
    g_source_attach(source, context_);
    timers_.push_back(source);
    timerCallbacks_.push_back(std::move(callback));
}

void GlibMainQueue::postAfter(double delaySeconds, std::function<void()> task) {
    GSource* source = g_timeout_source_new(static_cast<guint>(std::max(0.0, std::round(delaySeconds * 1000))));
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, context_);
    // Kept so that the destructor drops it unrun; those that have run are let go here.
    std::erase_if(timers_, [](GSource* timer) {
        if (!g_source_is_destroyed(timer)) return false;
        g_source_unref(timer);
        return true;
    });
    timers_.push_back(source);
}

void GlibMainQueue::discardPending() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(tasks_);
    // The drain source may stay attached; it then finds nothing to run.
}

}  // namespace glucolamp
