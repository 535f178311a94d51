#pragma once

#include <string>

namespace glucolamp {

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
