#pragma once

#include <optional>
#include <string>

#include "platform/Desktop.h"
#include "reading/Reading.h"

namespace glucolamp {

// What the alert rules act through: the rate-limit clock and the delivery of a notification.
class AlertEffects {
public:
    virtual ~AlertEffects() = default;
    // True when the key's clock has run out; the clock then restarts.
    virtual bool due(const std::string& key, double minutes) = 0;
    // Raised by a rule; delivery may still be switched off by the user.
    virtual void notify(const Notification& notification) = 0;
};

// The alert rules, run once for each newly accepted reading:
// - compares its "status" and "trend" with those of the previous check (words compare
//   case-sensitively, canonically equivalent forms being equal);
// - raises at most one status notification and one trend notification (body: "phrase"; the
//   urgent low is critical, with the urgent sound, and can be acknowledged);
// - remembers the status and trend for the next check.
void runAlertRules(const Reading& data, std::optional<std::string>& prevStatus, std::optional<std::string>& prevTrend,
                   AlertEffects& effects);

}  // namespace glucolamp
