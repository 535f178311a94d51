#pragma once

#include "platform/InterfaceList.h"

namespace glucolamp {

// The system's interface addresses from getifaddrs, in its order.
//
// Supports: every entry with its name, the family of its address (none when the entry has no
// address) and its flags.
// Does not: report why the list could not be had, or cache anything (every call asks the system
// again).
class SystemInterfaces : public InterfaceList {
public:
    std::optional<std::vector<InterfaceAddress>> addresses() override;
};

}  // namespace glucolamp
