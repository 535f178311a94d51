#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Desktop.h"

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace glucolamp {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus), spoken to over GDBus directly, each with its sound.
//
// Supports:
// - every post is a new notification (replaces_id 0), from the application "Glucolamp", shown
//   until the server's default timeout;
// - its sound, heard once: the hint "sound-name" (the sound-theme event "message-new-instant",
//   or "alarm-clock-elapsed" for the urgent sound) for servers that list "sound" among their
//   capabilities (GNOME Shell), which play it; with every other server (Plasma, xfce4-notifyd,
//   dunst, mako, …), or none that answers, the SoundPlayer plays the event instead. The
//   capabilities are asked once per server: again when another process comes to own the name;
// - the urgency hint, a byte: 1 (normal) or 2 (critical, which servers keep on screen until the
//   user dismisses it);
// - acknowledgeable notifications: the actions "default" (a click on the notification) and
//   "acknowledge", both labelled "Понятно", where the server lists "actions"; the action, or the
//   user dismissing the notification (NotificationClosed with reason 2), calls the
//   onAcknowledged handler once per notification, on the worker thread, under a lock that
//   onAcknowledged() also takes: once it has returned, the replaced handler is never called again;
// - title and body shown literally: the body is escaped for the server's markup when the server
//   lists "body-markup" among its capabilities, and also when it does not answer that question
//   (markup is the common case, and an escaped text is never misread); the summary is plain
//   text by definition and is never escaped. Invalid UTF-8 is repaired, never refused.
// Never blocks the caller: post only queues. A worker thread with its own bus connection and its
// own GLib main context (for the server's signals) asks the capabilities and, for an
// acknowledgeable notification, waits for Notify's reply (its id), each bounded by a timeout; other
// notifications go without waiting for a reply. A hung server or bus thus costs the worker at most
// two seconds per notification, never the main thread, and no GLib main loop of the process's
// own is needed. Works whether or not the server is running yet: the bus may start an activatable
// one; without one, the notification is dropped and its sound is still played.
//
// Does not support: icons, the low urgency, closing or updating a notification, learning whether
// a notification was shown. At most kMaxQueued posts wait; later ones are dropped. The handler
// must not call onAcknowledged() itself.
class DesktopNotifier : public Notifier {
public:
    static constexpr std::size_t kMaxQueued = 16;
    static constexpr const char* kAppName = "Glucolamp";
    // The key of the acknowledging action besides "default"; its label is "Понятно".
    static constexpr const char* kAcknowledgeAction = "acknowledge";
    // How many acknowledgeable notifications are remembered at once; the oldest goes first.
    static constexpr std::size_t kMaxAcknowledgeable = 32;

    // sounds: plays a notification's sound where the server does not.
    // busAddress: a D-Bus address to use instead of the session bus (empty: the session bus).
    explicit DesktopNotifier(SoundPlayer& sounds, std::string busAddress = {});
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Nothing to ask on this desktop: only opens the bus connection early.
    void prepare() override;
    void post(const Notification& notification) override;
    void onAcknowledged(std::function<void()> handler) override;

private:
    using Pending = Notification;
    struct Capabilities {
        bool markup = true;  // when the server does not say, the safe reading
        bool sound = false;  // when the server does not say, the sound is ours to play
        bool actions = false;
    };

    void run();
    bool connect();
    void disconnect();
    void send(const Pending& notification);
    Capabilities capabilities();
    void serverChanged(const char* newOwner);
    static void onSignal(GDBusConnection* connection, const char* sender, const char* path, const char* interface,
                         const char* member, GVariant* parameters, void* self);
    void signalled(const char* member, GVariant* parameters);
    void acknowledged(unsigned id);

    const std::string busAddress_;
    SoundPlayer& sounds_;
    std::mutex mutex_;
    std::condition_variable workerStopped_;
    std::deque<Pending> queue_;
    bool connectWanted_ = false;
    bool stopping_ = false;
    bool stopped_ = false;
    std::mutex handlerMutex_;
    std::function<void()> handler_;

    GCancellable* cancellable_;
    GMainContext* context_;  // the worker's; post() only wakes it
    // The worker's alone.
    GDBusConnection* connection_ = nullptr;
    std::vector<unsigned> subscriptions_;
    std::optional<Capabilities> capabilities_;
    std::string answeredBy_;                // the unique bus name whose capabilities those are
    std::deque<unsigned> acknowledgeable_;  // ids the server gave, the newest last
    std::thread worker_;
};

}  // namespace glucolamp
