#include "linux/ThreadWorkQueue.h"

namespace glucolamp {

ThreadWorkQueue::ThreadWorkQueue() : worker_([this] { work(); }) {}

ThreadWorkQueue::~ThreadWorkQueue() {
    shutdown();
}

void ThreadWorkQueue::shutdown() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(tasks_);
    }
    wake_.notify_all();
    dropped.clear();  // outside the lock: what the tasks hold may do work when released
    if (worker_.joinable()) worker_.join();
}

void ThreadWorkQueue::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void ThreadWorkQueue::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (...) {
            // One failing task must not end the queue that every later request needs.
        }
    }
}

}  // namespace glucolamp
