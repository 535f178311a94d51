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

// What one poll's result does to the App's state.
struct PollDecision {
    std::optional<Reading> reading;  // replaces the held reading when present (an empty one empties it)
    bool answeredWell = false;       // the server answered 200 with an object: the last good answer is now
    std::string lastError;
    bool deleteToken = false;
    bool checkAlerts = false;
};

// How far ahead of the local clock a "ts" may lie and still be taken as the time of a
// measurement. Clocks kept by NTP agree within a second, and one left alone drifts a few
// seconds a day, so a real reading is never two minutes ahead; a later "ts" is a service's
// fault. A bound too tight only makes a machine whose clock is far behind accept every reading
// as it comes; a bound too loose lets one bad "ts" hold back the real readings for that long,
// which a reading every minute or five cannot afford. Two minutes keeps that hold to at most one
// or two sensor readings.
inline constexpr double kFutureToleranceSeconds = 120;

// The "ts" as a measurement time to order readings by: a finite number no more than the
// tolerance ahead of now. Nothing for a missing one, inf, nan, or one from the future.
std::optional<double> trustedMeasurementTime(const Reading& reading, Time now);

// Whether the "ts" is there but is not a time to trust (the future, inf, nan): such a reading
// is shown as it came, but never makes a later one count as older.
bool hasUntrustedMeasurementTime(const Reading& reading, Time now);

// Whether an incoming reading replaces the held one, by "ts": the held one stays when its "ts"
// is a time to trust (see trustedMeasurementTime) and the incoming one has no number for "ts",
// or a smaller one. Every other case accepts: a held reading from the future (or with inf or
// nan) never makes a later one count as older, and an incoming one from the future is shown as
// it came.
bool replacesHeld(const Reading& held, const Reading& incoming, Time now);

PollDecision decidePoll(const Reading& held, const std::optional<PollAnswer>& answer, Time now);

}  // namespace glucolamp
