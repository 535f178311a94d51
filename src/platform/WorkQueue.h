#pragma once

#include <functional>

namespace glucolamp {

// A serial queue for blocking work: tasks run one at a time, in the order submitted, off the
// main thread.
class WorkQueue {
public:
    virtual ~WorkQueue() = default;
    virtual void submit(std::function<void()> task) = 0;
};

}  // namespace glucolamp
