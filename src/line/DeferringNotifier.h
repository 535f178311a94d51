#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

#include "platform/Desktop.h"

namespace glucolamp {

// The notifier of glucolamp-line beside the desktop application: forwards to the real one
// unless the desktop application runs in the session, which then posts the same alerts itself,
// so that the user gets each alert once. Posts made before it is known whether the desktop
// application runs are held until it is (at most kMaxHeld, the oldest dropped first), so that
// none is lost and none doubled at the start of a session. Main thread only.
class DeferringNotifier : public Notifier {
public:
    static constexpr std::size_t kMaxHeld = 16;

    explicit DeferringNotifier(Notifier& notifier) : notifier_(notifier) {}

    // Whether the desktop application runs now; the first call delivers or drops what is held.
    void setDesktopAppRunning(bool running);

    void prepare() override { notifier_.prepare(); }
    void post(const Notification& notification) override;
    void onAcknowledged(std::function<void()> handler) override { notifier_.onAcknowledged(std::move(handler)); }

private:
    Notifier& notifier_;
    std::optional<bool> desktopAppRunning_;
    std::deque<Notification> held_;
};

}  // namespace glucolamp
