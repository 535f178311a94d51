#include "alerts/UrgentRepeat.h"

namespace glucolamp {

void UrgentRepeat::sounded(Time now) {
    lastSound_ = now;
}

void UrgentRepeat::acknowledge() {
    if (lastSound_) acknowledged_ = true;
}

bool UrgentRepeat::due(bool urgentLow, double everyMinutes, Time now) {
    if (!urgentLow) {
        lastSound_.reset();
        acknowledged_ = false;
        return false;
    }
    // An episode whose announcement was not heard (notifications were off) counts from here.
    // A clock set back restarts the count rather than silencing the repeat until it catches up.
    if (!lastSound_ || now < *lastSound_) {
        lastSound_ = now;
        return false;
    }
    if (acknowledged_ || everyMinutes <= 0 || now - *lastSound_ < everyMinutes * 60) return false;
    lastSound_ = now;
    return true;
}

}  // namespace glucolamp
