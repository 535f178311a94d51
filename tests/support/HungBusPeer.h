#pragma once

#include <memory>
#include <string>

#include "ChildWithLine.h"

namespace glucolamp::test {

// A process that owns a name on a message bus and never reads a message: a service that hangs.
// Every call to it waits for the caller's own time-out.
class HungBusPeer {
public:
    // busAddress empty: the session bus.
    HungBusPeer(const std::string& busName, const std::string& busAddress = {});
    ~HungBusPeer();
    HungBusPeer(const HungBusPeer&) = delete;
    HungBusPeer& operator=(const HungBusPeer&) = delete;

    // Whether it owns the name.
    bool ready() const { return process_ && process_->firstLine() == "ready"; }

private:
    std::unique_ptr<ChildWithLine> process_;
};

}  // namespace glucolamp::test
