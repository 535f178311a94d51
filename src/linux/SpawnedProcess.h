#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>

#include "platform/ChildProcess.h"

namespace glucolamp {

// Runs a program (started by Spawn), its standard input and output on pipes.
//
// Supports:
// - an absolute executable path (no shell, no PATH search); the caller's environment and working
//   directory;
// - input of any size written while the output is read, so neither pipe can stall the other; a
//   child that exits without reading its input (no SIGPIPE, the rest of the input is dropped);
// - standard error on /dev/null; default signal handling and an empty signal mask in the child;
// - an output limit: a child that writes more is killed, and the run gives nothing;
// - a run that asks for success gives nothing when the program fails;
// - a run's Cancellable: cancelling kills its child, and the run gives nothing;
// - calls from several threads at once.
// Guarantees: the child holds no descriptor but its standard three (everything else is closed
// at spawn, whoever opened it); the child is always reaped; no thread is started.
// Does not: bound the child's run time (the program bounds itself, as curl does with -m),
// report the exit status (beyond success or not), or capture standard error.
class SpawnedProcess : public ChildProcess {
public:
    std::optional<std::string> run(const ChildRun& run) override;

    // For quitting: kills every child still running (its run gives nothing, and it is reaped by
    // the run that started it) and refuses every later run. From any thread; idempotent.
    void stopAll();

private:
    // Registers a child while stopping has not begun; false once it has.
    bool track(pid_t pid);
    void untrack(pid_t pid);

    std::mutex mutex_;
    bool stopping_ = false;
    // Children spawned and not yet reaped: their process IDs cannot have been reused.
    std::set<pid_t> running_;
};

}  // namespace glucolamp
