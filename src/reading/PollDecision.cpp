/*
 * Works out what one poll changes and returns it as a value, altering no state itself.
 * decidePoll() sorts the answer by status and body, and for a readable 200 asks replacesHeld()
 * whether the new reading may take the held one's place.
 */
#include "reading/PollDecision.h"

#include "reading/ReadingBounds.h"

namespace glucolamp {
namespace {

constexpr const char* kNoConnection = "нет связи с сервером";
constexpr const char* kServerAnswered = "сервер ответил ";

}  // namespace

bool replacesHeld(const Reading& held, const Reading& incoming, Time now) {
    const auto old = trustedMeasurementTime(held, now);
    if (!old) return true;
    const auto fresh = incoming.ts;
    if (!fresh) return false;
    if (hasUntrustedMeasurementTime(incoming, now)) return true;
    // Equal times pass: a held 1000 gives way to 1000 or 1300, but not to 940.
    return !(*fresh < *old);
}

PollDecision decidePoll(const Reading& held, const std::optional<PollAnswer>& answer, Time now) {
    PollDecision decision;
    if (!answer) {
        decision.outcome = PollDecision::Outcome::NoAnswer;
        decision.lastError = kNoConnection;
        return decision;
    }
    if (answer->status == 200) {
        if (auto reading = readingFromBody(answer->body)) {
            decision.answeredWell = true;
            if (replacesHeld(held, *reading, now)) {
                decision.outcome = PollDecision::Outcome::Accepted;
                decision.reading = std::move(*reading);
                decision.checkAlerts = true;
            } else {
                decision.outcome = PollDecision::Outcome::Kept;
            }
            return decision;
        }
    }
    // A 200 whose body gave no reading arrives here too. The empty reading clears the held one,
    // whereas the unset one of NoAnswer and Kept leaves it in place.
    decision.reading = Reading{};
    if (answer->status == 401) {
        decision.outcome = PollDecision::Outcome::SignedOut;
        decision.deleteToken = true;
        decision.lastError = kSignInNeeded;
    } else {
        decision.outcome = answer->status == 200 ? PollDecision::Outcome::NotAReading : PollDecision::Outcome::Refused;
        decision.lastError = kServerAnswered + std::to_string(answer->status);
    }
    return decision;
}

}  // namespace glucolamp
