#pragma once

#include <optional>

namespace glucolamp {

// When the machine wakes from sleep or the network comes back, the App polls at once; that
// first poll often meets a network that is not quite up yet. The rule: when the first poll
// after such an event gets no answer, try once more a few seconds later; never more than once
// per event, and a poll that got any answer ends the matter.
class WakeRetry {
public:
    static constexpr double kDelaySeconds = 5;

    // The machine woke or the network came back.
    void woke() { awaitingFirstPoll_ = true; }
    // A poll ended; gotAnswer is false when no route got an HTTP answer. Returns in how many
    // seconds to poll again, when this was the first poll after a wake and it failed.
    std::optional<double> pollEnded(bool gotAnswer);

private:
    bool awaitingFirstPoll_ = false;
};

}  // namespace glucolamp
