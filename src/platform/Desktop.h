#pragma once

#include <functional>
#include <optional>
#include <string>

// What the desktop session does for the app besides showing it: ending the event loop,
// starting the app at login, opening addresses, showing notifications and playing alert sounds.

namespace glucolamp {

// The process's event loop as the quit command sees it.
class Application {
public:
    virtual ~Application() = default;
    virtual void quit() = 0;
};

// Whether the application starts when the user logs in.
class Autostart {
public:
    virtual ~Autostart() = default;
    virtual bool enabled() = 0;
    // Nothing on success, otherwise the error's text.
    virtual std::optional<std::string> enable() = 0;
    virtual std::optional<std::string> disable() = 0;
};

class Browser {
public:
    virtual ~Browser() = default;
    // Opens an address in the user's browser; the outcome is not reported.
    virtual void open(const std::string& url) = 0;
};

// How hard a notification asks for attention: a critical one stays on screen until the user
// dismisses it, where the notification server can do that.
enum class Urgency { Normal, Critical };

// The sound an alert makes: the ordinary notification sound, or the urgent low's own alarm,
// which must not be taken for a chat message.
enum class AlertSound { Ordinary, Urgent };

struct Notification {
    std::string title;  // plain text, shown literally
    std::string body;   // plain text, shown literally
    Urgency urgency = Urgency::Normal;
    AlertSound sound = AlertSound::Ordinary;
    // Offers the "Понятно" action where the server shows actions; that action, a click on the
    // notification or the user dismissing it counts as the user having seen it.
    bool acknowledgeable = false;
    bool operator==(const Notification&) const = default;
};

// Plays the desktop's sound-theme events. Never blocks the caller; a session without a sound
// server, or a theme without the event, is not an error the caller sees.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(AlertSound sound) = 0;
};

// The desktop's notifications. Each post is a new notification with its sound: the server's
// where it plays sounds, otherwise played through the SoundPlayer, never both. Never blocks for
// long.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Called once at start: a backend may connect to the notification server ahead of the
    // first post.
    virtual void prepare() = 0;
    virtual void post(const Notification& notification) = 0;
    // Called when the user has seen an acknowledgeable notification (see Notification), on any
    // thread; replaces the previous handler.
    virtual void onAcknowledged(std::function<void()> handler) = 0;
};

}  // namespace glucolamp
