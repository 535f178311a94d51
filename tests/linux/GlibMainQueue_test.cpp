/*
 * Checks that work posted to a queue bound to a private GLib context runs on the thread iterating
 * that context, in posting order, and that emptying or destroying the queue releases what was
 * waiting. Callbacks run only while a test iterates the context, so a test posts first, then
 * iterates until its condition holds or the context is idle, and then looks at what the callbacks
 * recorded.
 */
#include "linux/GlibMainQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace glucolamp {
namespace {

// Each test runs its own context, iterated by the test thread, which plays the main thread.
class GlibMainQueueTest : public ::testing::Test {
protected:
    // Runs after the test body, so a queue local to the test is gone before its context is
    // released.
    ~GlibMainQueueTest() override { g_main_context_unref(context); }
    // Iterates (blocking) until the condition holds.
    template <typename Condition>
    void iterateUntil(Condition done) {
        while (!done()) g_main_context_iteration(context, TRUE);
    }
    void iterateIdle() {
        // Stops at the first pass that dispatches nothing, so a timer that is not yet due is not
        // waited for.
        while (g_main_context_iteration(context, FALSE)) {
        }
    }
    GMainContext* context = g_main_context_new();
};

TEST_F(GlibMainQueueTest, TasksFromOtherThreadsRunOnTheLoopThreadInOrder) {
    GlibMainQueue queue(context);
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            queue.post([&, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    // With the poster joined, all 100 tasks are queued before the loop first runs.
    poster.join();
    iterateUntil([&] { return ran.size() == 100; });
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(GlibMainQueueTest, APostFromTheLoopThreadRunsLaterNotInline) {
    GlibMainQueue queue(context);
    std::vector<std::string> order;
    queue.post([&] {
        order.push_back("outer begins");
        queue.post([&] { order.push_back("inner"); });
        order.push_back("outer ends");
    });
    queue.post([&] { order.push_back("second"); });
    iterateUntil([&] { return order.size() == 4; });
    // "second" was queued before the loop started, while "inner" joined only as the outer task
    // ran, so it comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"outer begins", "outer ends", "second", "inner"}));
}

TEST_F(GlibMainQueueTest, ARepeatingTimerKeepsFiring) {
    GlibMainQueue queue(context);
    int fired = 0;
    queue.addRepeatingTimer(0.005, [&] { ++fired; });
    iterateUntil([&] { return fired >= 3; });
    EXPECT_GE(fired, 3);
}

TEST_F(GlibMainQueueTest, NothingRunsAfterTheQueueIsGone) {
    auto ran = std::make_shared<int>(0);
    {
        GlibMainQueue queue(context);
        queue.post([ran] { ++*ran; });
        queue.addRepeatingTimer(0.001, [ran] { ++*ran; });
    }
    // Each callback held its own copy of the pointer, so a count of 1 leaves just the local one.
    EXPECT_EQ(ran.use_count(), 1);  // the task and the timer were released
    iterateIdle();
    EXPECT_EQ(*ran, 0);
}

TEST_F(GlibMainQueueTest, DiscardedTasksAreReleasedUnrun) {
    GlibMainQueue queue(context);
    auto held = std::make_shared<int>(0);
    queue.post([held] { ++*held; });
    queue.discardPending();
    EXPECT_EQ(held.use_count(), 1);
    iterateIdle();
    EXPECT_EQ(*held, 0);
    queue.post([held] { ++*held; });  // the queue still works afterwards
    iterateUntil([&] { return *held == 1; });
}

}  // namespace
}  // namespace glucolamp
