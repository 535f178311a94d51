#pragma once

#include <optional>
#include <string>

// What the desktop session does for the app besides showing it: ending the event loop,
// starting the app at login, opening addresses and showing notifications.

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

// The desktop's notifications. Title and body are plain text and are shown literally; each
// post is a new notification with the default sound. Never blocks for long.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Called once at start: a backend may connect to the notification server ahead of the
    // first post.
    virtual void prepare() = 0;
    virtual void post(const std::string& title, const std::string& body, Urgency urgency) = 0;
};

}  // namespace glucolamp
