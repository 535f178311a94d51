#pragma once

#include <optional>
#include <string>
#include <vector>

namespace glucolamp {

// One address of one network interface, as the system lists them.
struct InterfaceAddress {
    static constexpr int kFamilyNone = -1;
    static constexpr int kFamilyIPv4 = 2;
    static constexpr unsigned kFlagUp = 0x1;
    static constexpr unsigned kFlagRunning = 0x40;

    std::string name;
    int family = kFamilyNone;  // kFamilyNone when the entry carries no address
    unsigned flags = 0;
};

class InterfaceList {
public:
    virtual ~InterfaceList() = default;
    // Every address in the system's order; nothing when the list could not be had.
    virtual std::optional<std::vector<InterfaceAddress>> addresses() = 0;
};

}  // namespace glucolamp
