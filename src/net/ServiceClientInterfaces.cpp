#include <algorithm>

#include "net/ServiceClient.h"

namespace glucolamp {
namespace {

// Linux names wired interfaces en* (enp3s0, eno1, ens33, enx…) or, in the older scheme,
// eth*, and wireless ones wl* (wlp2s0, wlan0). All three are the machine's own network
// cards, the routes worth trying when the default one leads nowhere. Loopback, tunnels
// (tun*, wg*, VPN clients), bridges (br*, virbr*, docker*) and the virtual ends of
// containers (veth*) never match.
bool isPhysicalName(const std::string& name) {
    for (const char* prefix : {"en", "eth", "wl"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

bool qualifies(const InterfaceAddress& entry) {
    constexpr unsigned upAndRunning = InterfaceAddress::kFlagUp | InterfaceAddress::kFlagRunning;
    return isPhysicalName(entry.name) && entry.family == InterfaceAddress::kFamilyIPv4 &&
           (entry.flags & upAndRunning) == upAndRunning;
}

}  // namespace

std::vector<std::string> ServiceClient::physicalInterfaces(const std::vector<InterfaceAddress>& addresses) {
    std::vector<std::string> names;
    for (const auto& entry : addresses)
        if (qualifies(entry) && std::find(names.begin(), names.end(), entry.name) == names.end())
            names.push_back(entry.name);
    return names;
}

std::vector<std::string> ServiceClient::physicalInterfaces() {
    auto addresses = interfaces_.addresses();
    return addresses ? physicalInterfaces(*addresses) : std::vector<std::string>{};
}

}  // namespace glucolamp
