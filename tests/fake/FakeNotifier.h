/*
 * Records notifications instead of showing them and writes each call's place in the shared trace,
 * which lets a test check order across fakes. The test plays the user through acknowledge().
 */
#pragma once

#include <functional>
#include <vector>

#include "fake/Trace.h"
#include "platform/Desktop.h"

namespace glucolamp::fake {

class FakeNotifier : public Notifier {
public:
    explicit FakeNotifier(Trace& trace) : trace_(trace) {}
    void prepare() override {
        ++prepareCalls;
        trace_.push_back("notifier.prepare");
    }
    void post(const Notification& notification) override {
        posted.push_back(notification);
        trace_.push_back("notifier.post " + notification.title);
    }
    // Holds one handler; registering another replaces it.
    void onAcknowledged(std::function<void()> handler) override { acknowledged_ = std::move(handler); }

    // The user acknowledges a notification (its action, a click, a dismissal).
    void acknowledge() {
        // Without a registered handler, acknowledging does nothing.
        if (acknowledged_) acknowledged_();
    }

    std::vector<Notification> posted;
    int prepareCalls = 0;

private:
    Trace& trace_;
    std::function<void()> acknowledged_;
};

}  // namespace glucolamp::fake
