/*
 * Exercises a work queue that runs its tasks on a thread other than the submitter's: they run in
 * the order submitted, a task that throws does not stop later ones, and destruction waits for the
 * running task but drops those still queued. Promises order the two threads, so captured locals
 * are read only after a signal or a join.
 */
#include "linux/ThreadWorkQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace glucolamp {
namespace {

TEST(ThreadWorkQueue, RunsTasksInOrderOffTheCallingThread) {
    ThreadWorkQueue queue;
    std::vector<int> ran;
    std::thread::id worker;
    std::promise<void> done;
    for (int i = 0; i < 50; ++i)
        queue.submit([&ran, &worker, i] {
            ran.push_back(i);
            worker = std::this_thread::get_id();
        });
    // Queued ahead of the final signal, so `done` is reached only if the queue outlives the
    // exception.
    queue.submit([] { throw std::runtime_error("a failing task"); });
    queue.submit([&] { done.set_value(); });
    done.get_future().wait();
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[i] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_NE(worker, std::this_thread::get_id());
}

// Signals when the task holding it is destroyed.
struct DropSignal {
    std::promise<void> dropped;
    ~DropSignal() { dropped.set_value(); }
};

TEST(ThreadWorkQueue, DestructionWaitsForTheRunningTaskAndDropsTheQueued) {
    auto queue = std::make_unique<ThreadWorkQueue>();
    std::promise<void> started;
    std::promise<void> gate;
    bool firstFinished = false;
    bool secondRan = false;
    auto signal = std::make_shared<DropSignal>();
    auto dropped = signal->dropped.get_future();
    queue->submit([&] {
        started.set_value();
        gate.get_future().wait();
        firstFinished = true;
    });
    queue->submit([&secondRan, signal] { secondRan = true; });
    // Leaves the queued task as the last holder, so its destruction sets `dropped`.
    signal.reset();
    // Without this wait the first task might itself still be queued and be dropped.
    started.get_future().wait();

    std::thread destroyer([&] { queue.reset(); });
    // The queued task is dropped before the running one is let go.
    ASSERT_EQ(dropped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    gate.set_value();
    destroyer.join();
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(secondRan);
}

}  // namespace
}  // namespace glucolamp
