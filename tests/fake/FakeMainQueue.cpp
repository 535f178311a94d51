/*
 * Plays the main loop by hand: posted tasks wait in a locked queue for runPending(), and timers
 * fire as advance() moves the fake clock. Adding timers and advancing do not lock, so they belong
 * on the test's own thread.
 */
#include "fake/FakeMainQueue.h"

#include <string>

namespace glucolamp::fake {

void FakeMainQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void FakeMainQueue::addRepeatingTimer(double intervalSeconds, std::function<void()> fire) {
    trace_.push_back("main.timer " + std::to_string(static_cast<int>(intervalSeconds)));
    timers_.push_back({intervalSeconds, clock_.now() + intervalSeconds, std::move(fire)});
}

void FakeMainQueue::postAfter(double delaySeconds, std::function<void()> task) {
    timers_.push_back({delaySeconds, clock_.now() + delaySeconds, std::move(task), true});
}

int FakeMainQueue::runPending() {
    int count = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return count;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs with the mutex released, because the task may call post(), which locks it again.
        task();
        ++count;
    }
}

void FakeMainQueue::advance(double seconds) {
    const Time end = clock_.now() + seconds;
    for (;;) {
        Timer* next = nullptr;
        // The strict comparison lets the timer added first win when two are due together.
        for (auto& timer : timers_)
            if (!timer.done && timer.next <= end && (!next || timer.next < next->next)) next = &timer;
        if (!next) break;
        clock_.set(next->next);
        // Rescheduled from its due time, so a 60-second timer advanced by 150 fires at 60 and 120
        // and is next due at 180.
        next->next += next->interval;
        next->done = next->once;
        auto fire = next->fire;  // a one-shot may add timers, which moves the vector
        fire();
        runPending();
    }
    clock_.set(end);
    runPending();
}

void FakeMainQueue::dropAll() {
    // The swapped-out tasks and timers are destroyed after the lock is released, so a destructor
    // among them may still call post().
    std::deque<std::function<void()>> tasks;
    std::vector<Timer> timers;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        timers.swap(timers_);
    }
}

std::size_t FakeMainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

std::vector<double> FakeMainQueue::timerIntervals() const {
    std::vector<double> intervals;
    for (const auto& timer : timers_)
        if (!timer.once) intervals.push_back(timer.interval);
    return intervals;
}

}  // namespace glucolamp::fake
