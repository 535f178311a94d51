/*
 * Works out what a poll changes without changing it; App::applyPoll() carries the decision out. No
 * answer leaves the held reading alone and sets only the error, a readable 200 may replace it, and
 * everything else empties it.
 */
#include "app/PollDecision.h"

#include <cmath>

namespace glucolamp {
namespace {

constexpr const char* kNoConnection = "нет связи с сервером";
constexpr const char* kServerAnswered = "сервер ответил ";

}  // namespace

std::optional<double> trustedMeasurementTime(const Reading& reading, Time now) {
    const auto ts = reading.ts;
    // With now = 1000, a "ts" of 1120 is still trusted and 1121 is not.
    if (!ts || !std::isfinite(*ts) || !(*ts <= now + kFutureToleranceSeconds)) return std::nullopt;
    return ts;
}

bool hasUntrustedMeasurementTime(const Reading& reading, Time now) {
    return reading.ts && !trustedMeasurementTime(reading, now);
}

bool replacesHeld(const Reading& held, const Reading& incoming, Time now) {
    const auto old = trustedMeasurementTime(held, now);
    if (!old) return true;
    const auto fresh = incoming.ts;
    if (!fresh) return false;
    if (hasUntrustedMeasurementTime(incoming, now)) return true;
    // An equal "ts" replaces too: a held 1000 gives way to 1000 but not to 999.
    return !(*fresh < *old);
}

PollDecision decidePoll(const Reading& held, const std::optional<PollAnswer>& answer, Time now) {
    PollDecision decision;
    if (!answer) {
        decision.lastError = kNoConnection;
        return decision;
    }
    if (answer->status == 200) {
        if (auto reading = readingFromBody(answer->body)) {
            // Set before the comparison: an older reading is refused, yet the service did answer.
            decision.answeredWell = true;
            if (replacesHeld(held, *reading, now)) {
                decision.reading = std::move(*reading);
                decision.checkAlerts = true;
            }
            return decision;
        }
    }
    // A 200 whose body gives no reading lands here too, and its error text ends in 200.
    decision.reading = Reading{};
    if (answer->status == 401) {
        decision.deleteToken = true;
        decision.lastError = kSignInNeeded;
    } else {
        decision.lastError = kServerAnswered + std::to_string(answer->status);
    }
    return decision;
}

}  // namespace glucolamp
