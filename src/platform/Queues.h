#pragma once

#include <functional>

namespace glucolamp {

// The main thread's event loop: tasks posted from any thread run there, in order; repeating
// timers fire there, also while a menu is open. Timers live as long as the loop.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void post(std::function<void()> task) = 0;
    virtual void addRepeatingTimer(double intervalSeconds, std::function<void()> fire) = 0;
    // Runs the task once, after the delay; dropped if the queue goes first.
    virtual void postAfter(double delaySeconds, std::function<void()> task) = 0;
};

// A serial queue for blocking work: tasks run one at a time, in the order submitted, off the
// main thread.
class WorkQueue {
public:
    virtual ~WorkQueue() = default;
    virtual void submit(std::function<void()> task) = 0;
};

}  // namespace glucolamp
