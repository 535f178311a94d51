#pragma once

#include <QObject>
#include <functional>

#include "platform/Queues.h"

namespace glucolamp {

// The main queue on Qt's event loop. Tasks posted from any thread run on the thread that made
// the queue (the GUI thread), in order. Timers are QTimers; they keep firing in nested event
// loops (an open menu, a modal dialog). Tasks and timers end with the queue: a task still
// waiting when the queue goes is dropped. The queue must outlive every thread that posts.
class QtMainQueue : public MainQueue {
public:
    void post(std::function<void()> task) override;
    void addRepeatingTimer(double intervalSeconds, std::function<void()> fire) override;
    void postAfter(double delaySeconds, std::function<void()> task) override;

private:
    QObject context_;
};

}  // namespace glucolamp
