#pragma once

#include <optional>

namespace glucolamp {

// When the machine is back online (woken from sleep, or the network came back) the App polls at
// once; that first poll often meets a network that is not quite up yet. The rule:
// - when the first poll after coming back gets no answer, poll once more a few seconds later;
// - never more than once for each return, and a poll that got any answer ends the matter.
class BackOnlineRetry {
public:
    static constexpr double kDelaySeconds = 5;

    // The machine woke or the network came back.
    void backOnline() { awaitingFirstPoll_ = true; }
    // A poll ended; gotAnswer is false when no route got an HTTP answer. In how many seconds to
    // poll again, when this was the first poll after coming back and it failed.
    std::optional<double> pollEnded(bool gotAnswer);

private:
    bool awaitingFirstPoll_ = false;
};

}  // namespace glucolamp
