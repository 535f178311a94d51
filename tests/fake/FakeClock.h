/*
 * Holds a time that changes only through set() and advance(), so time-dependent results are
 * repeatable.
 */
#pragma once

#include "platform/Clock.h"

namespace glucolamp::fake {

class FakeClock : public Clock {
public:
    Time now() const override { return now_; }
    void set(Time t) { now_ = t; }
    void advance(double seconds) { now_ += seconds; }

private:
    Time now_ = 1'800'000'000;  // 2027-01-15, a fixed ordinary day
};

}  // namespace glucolamp::fake
