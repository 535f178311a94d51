/*
 * The flag is cleared before the result is looked at, so a failed retry asks for no other.
 */
#include "app/BackOnlineRetry.h"

namespace glucolamp {

std::optional<double> BackOnlineRetry::pollEnded(bool gotAnswer) {
    if (!awaitingFirstPoll_) return std::nullopt;
    awaitingFirstPoll_ = false;
    if (gotAnswer) return std::nullopt;
    return kDelaySeconds;
}

}  // namespace glucolamp
