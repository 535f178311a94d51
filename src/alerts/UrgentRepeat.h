#pragma once

#include <optional>

#include "platform/Types.h"

namespace glucolamp {

// The urgent low's sound, again and again until someone has seen it. An episode begins with the
// first check that finds the status at the urgent low and ends with the first that does not;
// within it the sound is due every so many minutes after the last one, until the user
// acknowledges (the notification's action, a click on it, opening the menu). Acknowledged, it
// stays quiet for the rest of the episode. Pure: the caller passes the time and plays the sound.
class UrgentRepeat {
public:
    // An urgent-low notification has just sounded (its announcement or a reminder).
    void sounded(Time now);
    // The user has seen the alarm. Outside an episode it means nothing.
    void acknowledge();
    // Called at every check: true when the sound is due now (it then counts as played).
    // `everyMinutes` 0 turns the repeat off.
    bool due(bool urgentLow, double everyMinutes, Time now);

    bool acknowledged() const { return acknowledged_; }

private:
    std::optional<Time> lastSound_;  // within an episode: when the sound last played
    bool acknowledged_ = false;
};

}  // namespace glucolamp
