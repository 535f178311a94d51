#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Queues.h"

namespace glucolamp {

// One worker thread that runs the submitted tasks one at a time, in order.
//
// Supports:
// - submitting from any thread;
// - a task that throws: it is dropped and the worker goes on with the next one;
// - destruction waits for the task that is running and drops the ones still queued (destroyed
//   without running), so quitting never waits for a backlog of requests.
class ThreadWorkQueue : public WorkQueue {
public:
    ThreadWorkQueue();
    ~ThreadWorkQueue() override;
    ThreadWorkQueue(const ThreadWorkQueue&) = delete;
    ThreadWorkQueue& operator=(const ThreadWorkQueue&) = delete;

    void submit(std::function<void()> task) override;
    // What the destructor does, earlier: waits for the running task, drops the queued ones and
    // refuses later ones. Idempotent.
    void shutdown();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace glucolamp
