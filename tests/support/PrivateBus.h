#pragma once

#include <memory>
#include <string>

#include "ChildWithLine.h"

namespace glucolamp::test {

// A message bus of the test's own (dbus-daemon with a minimal configuration): nothing can be
// activated on it and nobody else is on it, so tests that own a name on it can run in parallel
// and never reach a server installed on the machine.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus did not start.
    const std::string& address() const { return address_; }

private:
    std::string dir_;
    std::unique_ptr<ChildWithLine> daemon_;
    std::string address_;
};

}  // namespace glucolamp::test
