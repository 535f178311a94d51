#pragma once

#include <optional>

#include "platform/Desktop.h"
#include "platform/Types.h"

namespace glucolamp {

// The alarm when the data stops: while signed in, once no new measurement has arrived for the
// set minutes, one notification per episode, saying whether the service does not answer or
// answers without a new measurement. A new measurement ends the episode; so does signing out.
// The wait counts on the local clock from the arrival of the last new measurement (or from the
// moment the user was first known to be signed in), not from the measurement's own time, so a
// service clock that is off does not set it off. Pure: the caller passes the time.
class NoDataAlarm {
public:
    // A measurement newer than the held one has arrived.
    void measurementArrived(Time now);
    // Called at every check: the notification to raise now, if any. `serviceAnswers` tells
    // whether the service has answered a poll well lately. `minutes` 0 turns the alarm off.
    std::optional<Notification> check(bool signedIn, bool serviceAnswers, double minutes, Time now);

private:
    std::optional<Time> waitingSince_;
    bool raised_ = false;
};

}  // namespace glucolamp
