#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Desktop.h"

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;

namespace glucolamp {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus), spoken to over GDBus directly.
//
// Supports:
// - every post is a new notification (replaces_id 0), from the application "Glucolamp", shown
//   until the server's default timeout;
// - the default sound: the hint "sound-name" = "message-new-instant", the sound-theme name of an
//   incoming message, which servers that play sounds map to their default; servers that play
//   none ignore it;
// - the urgency hint, a byte: 1 (normal) or 2 (critical, which servers keep on screen until the
//   user dismisses it);
// - title and body shown literally: the body is escaped for the server's markup when the server
//   lists "body-markup" among its capabilities, and also when it does not answer that question
//   (markup is the common case, and an escaped text is never misread); the summary is plain
//   text by definition and is never escaped. Invalid UTF-8 is repaired, never refused.
// Never blocks the caller: post only queues. A worker thread with its own bus connection asks
// the server's capabilities (bounded by a timeout) and sends Notify without waiting for a reply,
// so a hung server or bus costs the worker at most a second per notification, never the main
// thread, and no GLib main loop needs to run anywhere. Works whether or not the server is
// running yet: the bus may start an activatable one; without one, the post is dropped.
//
// Does not support: actions, icons, the low urgency, closing or updating a notification, learning
// whether a notification was shown. At most kMaxQueued posts wait; later ones are dropped.
class DesktopNotifier : public Notifier {
public:
    static constexpr std::size_t kMaxQueued = 16;
    static constexpr const char* kAppName = "Glucolamp";
    static constexpr const char* kSoundName = "message-new-instant";
    static constexpr const char* kUrgentSoundName = "alarm-clock-elapsed";

    // busAddress: a D-Bus address to use instead of the session bus (empty: the session bus).
    explicit DesktopNotifier(std::string busAddress = {});
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Nothing to ask on this desktop: only opens the bus connection early.
    void prepare() override;
    void post(const Notification& notification) override;
    void onAcknowledged(std::function<void()> handler) override;

    // Waits until every post so far has been handed to the bus (or dropped); false when the
    // limit passed first. For an orderly exit and for tests.
    bool waitUntilSent(std::chrono::milliseconds limit);

private:
    using Pending = Notification;

    void run();
    bool connect();
    void send(const Pending& notification);

    const std::string busAddress_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Pending> queue_;
    bool connectWanted_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    bool stopped_ = false;
    std::function<void()> acknowledged_;

    GCancellable* cancellable_;
    GDBusConnection* connection_ = nullptr;  // the worker's alone
    std::thread worker_;
};

}  // namespace glucolamp
