/*
 * Compares the seconds since a key's stored time with its interval; 0 minutes passes unless that
 * time lies ahead.
 */
#include "alerts/RateLimit.h"

namespace glucolamp {

bool rateLimitDue(std::map<std::string, Time>& lastNotified, const std::string& key, double minutes, Time now) {
    if (auto it = lastNotified.find(key); it != lastNotified.end() && now - it->second < minutes * 60) return false;
    lastNotified[key] = now;
    return true;
}

}  // namespace glucolamp
