#pragma once

#include <deque>
#include <functional>

#include "fake/Trace.h"
#include "platform/Queues.h"

namespace glucolamp::fake {

// Work waits until the test runs it, so tests can order it against the main queue.
class FakeWorkQueue : public WorkQueue {
public:
    explicit FakeWorkQueue(Trace& trace) : trace_(trace) {}
    void submit(std::function<void()> task) override {
        trace_.push_back("work.submit");
        tasks_.push_back(std::move(task));
    }
    // Runs the oldest task; false when there was none.
    bool runNext() {
        if (tasks_.empty()) return false;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        task();
        running_ = false;
        return true;
    }
    int runAll() {
        int count = 0;
        while (runNext()) ++count;
        return count;
    }
    std::size_t pendingCount() const { return tasks_.size(); }
    // Drops the waiting tasks unrun, with whatever they hold.
    void dropAll() {
        auto dropped = std::move(tasks_);
        tasks_.clear();
    }
    // A task is running: what it calls runs "off the main thread".
    bool running() const { return running_; }

private:
    bool running_ = false;
    Trace& trace_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace glucolamp::fake
