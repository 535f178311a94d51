#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace glucolamp {

// Stops work that another thread waits on: cancel() stops what is attached now (a ChildProcess
// attaches the kill of its child), and work that checks later finds it cancelled. Safe from any
// thread; cancelling is final.
class Cancellable {
public:
    void cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        if (stop_) stop_();
    }
    bool cancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }
    // What cancel() calls until detach(); nothing is attached, and false comes back, once it is
    // cancelled. `stop` runs under this object's lock: it must be quick and call nothing back.
    bool attach(std::function<void()> stop) {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        stop_ = std::move(stop);
        return true;
    }
    // Once this returns, the attached stop no longer runs.
    void detach() {
        std::lock_guard lock(mutex_);
        stop_ = nullptr;
    }

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::function<void()> stop_;
};

struct ChildRun {
    std::string executable;         // an absolute path; no shell, no PATH search
    std::vector<std::string> args;  // without the program name
    std::string input;              // written in full to standard input, which is then closed
    std::size_t outputLimit = 0;    // more output than this stops the child; 0: no limit
    // Whether only a program that exits with status 0 gives its output: one that ends with
    // another status or by a signal then gives nothing, whatever it wrote.
    bool onlyOnSuccess = false;
    // Cancelling it stops the child at once and the run gives nothing; a run cancelled before it
    // starts gives nothing without starting the program. Must outlive the run.
    Cancellable* cancel = nullptr;
};

// Runs a program to its end and returns everything it wrote to standard output; nothing when
// the program could not be started, when it wrote more than the run's output limit (it is then
// stopped without being read further), when the run asks for success and the program failed,
// or when the run was cancelled. Standard error goes to the null device.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual std::optional<std::string> run(const ChildRun& run) = 0;
};

}  // namespace glucolamp
