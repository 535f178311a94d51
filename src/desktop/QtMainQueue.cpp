/*
 * Hands tasks and timers to Qt's event loop, with context_ as the receiver that ties them to the
 * queue's thread and lifetime.
 */
#include "desktop/QtMainQueue.h"

#include <QMetaObject>
#include <QTimer>
#include <cmath>

namespace glucolamp {

void QtMainQueue::post(std::function<void()> task) {
    // Queued even when posted from the queue's own thread, so a task never runs inside post().
    QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
}

void QtMainQueue::postAfter(double delaySeconds, std::function<void()> task) {
    // Qt counts in whole milliseconds: 0.25 s becomes 250.
    QTimer::singleShot(static_cast<int>(std::lround(delaySeconds * 1000)), &context_, std::move(task));
}

void QtMainQueue::addRepeatingTimer(double intervalSeconds, std::function<void()> fire) {
    auto* timer = new QTimer(&context_);
    timer->setInterval(static_cast<int>(std::lround(intervalSeconds * 1000)));
    QObject::connect(timer, &QTimer::timeout, &context_, std::move(fire));
    timer->start();
}

}  // namespace glucolamp
