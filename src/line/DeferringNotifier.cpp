/*
 * Posts queue while the state is unset; the first report settles them, and later posts are
 * forwarded or dropped at once.
 */
#include "line/DeferringNotifier.h"

namespace glucolamp {

void DeferringNotifier::setDesktopAppRunning(bool running) {
    desktopAppRunning_ = running;
    std::deque<Notification> held;
    // Swapped out first, so held_ ends up empty whichever way the state goes.
    held.swap(held_);
    if (!running)
        for (const Notification& notification : held) notifier_.post(notification);
}

void DeferringNotifier::post(const Notification& notification) {
    if (!desktopAppRunning_) {
        if (held_.size() == kMaxHeld) held_.pop_front();
        held_.push_back(notification);
        return;
    }
    if (!*desktopAppRunning_) notifier_.post(notification);
}

}  // namespace glucolamp
