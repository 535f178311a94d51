/*
 * Reads the wall clock as floating-point seconds since the system clock's epoch.
 */
#include "linux/SystemClock.h"

#include <chrono>

namespace glucolamp {

Time SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

}  // namespace glucolamp
