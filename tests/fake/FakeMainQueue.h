#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "fake/FakeClock.h"
#include "fake/Trace.h"
#include "platform/Queues.h"

namespace glucolamp::fake {

// A manual main loop: posted tasks wait until the test runs them; timers fire as the test
// advances the fake clock.
class FakeMainQueue : public MainQueue {
public:
    FakeMainQueue(FakeClock& clock, Trace& trace) : clock_(clock), trace_(trace) {}

    void post(std::function<void()> task) override;
    void addRepeatingTimer(double intervalSeconds, std::function<void()> fire) override;
    void postAfter(double delaySeconds, std::function<void()> task) override;

    // Runs posted tasks (also those they post) until none is left; returns how many ran.
    int runPending();
    // Moves the clock forward, firing every timer at its due times in order and running the
    // posted tasks after each firing.
    void advance(double seconds);

    std::size_t pendingCount() const;
    // Drops the waiting tasks and the timers unrun, with whatever they hold.
    void dropAll();
    std::vector<double> timerIntervals() const;  // the repeating ones

private:
    struct Timer {
        double interval;
        Time next;
        std::function<void()> fire;
        bool once = false;
        bool done = false;
    };
    FakeClock& clock_;
    Trace& trace_;
    mutable std::mutex mutex_;  // tasks may be posted from other threads
    std::deque<std::function<void()>> tasks_;
    std::vector<Timer> timers_;
};

}  // namespace glucolamp::fake
