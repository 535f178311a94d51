#pragma once

#include <pthread.h>

#include <atomic>
#include <functional>
#include <thread>

namespace glucolamp {

// SIGTERM (a session logging out), SIGINT and SIGHUP, taken by a thread of their own with
// sigwait, so that they are heard even while the GUI thread is busy (a sign-in request runs on
// it). blockInEveryThread() must come first, before any thread is started.
class QuitSignals {
public:
    // Blocks the three signals in the calling thread and so in every thread it starts later.
    static void blockInEveryThread();

    // onSignal runs on the signal thread, once per signal received.
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace glucolamp
