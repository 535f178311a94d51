#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "reading/Reading.h"

namespace glucolamp {

// The status text while no token is stored, and after the service said 401.
inline constexpr const char* kSignInNeeded = "войдите в аккаунт";

// The service's answer to a poll of "/api/v1/current".
struct PollAnswer {
    std::int64_t status = 0;
    std::string_view body;
};

// What one poll's result does to the state, worked out apart from the App so that it can be
// tested and measured on its own.
struct PollDecision {
    enum class Outcome {
        NoAnswer,     // no route got an HTTP answer
        Accepted,     // a reading, at least as new as the held one
        Kept,         // a reading older than the held one: dropped
        NotAReading,  // 200, but the body is not a JSON object
        SignedOut,    // 401: the token is no longer valid
        Refused,      // any other status
    };
    Outcome outcome = Outcome::NoAnswer;
    std::optional<Reading> reading;  // replaces the held reading when present (an empty one empties it)
    bool answeredWell = false;       // the server answered 200 with an object: the last good answer is now
    std::string lastError;
    bool deleteToken = false;
    bool checkAlerts = false;
};

// Whether an incoming reading replaces the held one, by "ts": the held one stays when its "ts"
// is a time to trust (see trustedMeasurementTime) and the incoming one has no number for "ts",
// or a smaller one. Every other case accepts: a held reading from the future (or with inf or
// nan) never makes a later one count as older, and an incoming one from the future is shown as
// it came.
bool replacesHeld(const Reading& held, const Reading& incoming, Time now);

PollDecision decidePoll(const Reading& held, const std::optional<PollAnswer>& answer, Time now);

}  // namespace glucolamp
