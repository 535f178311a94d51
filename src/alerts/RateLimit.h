#pragma once

#include <map>
#include <string>

#include "platform/Types.h"

namespace glucolamp {

// The rate-limit clock of one key: true when the key has no time yet or at least `minutes`
// have passed since it (a stored time in the future is not yet due); the key's time then
// becomes now. A false answer leaves the time where it was.
bool rateLimitDue(std::map<std::string, Time>& lastNotified, const std::string& key, double minutes, Time now);

}  // namespace glucolamp
