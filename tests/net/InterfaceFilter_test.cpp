/*
 * Checks which entries of the system's interface table count as physical interfaces that a request
 * may be bound to. The table test passes hand-made entries straight to the filter, which takes
 * them as an argument. The second test goes through a client and its installed interface list, to
 * show that the list is read anew at each call.
 */
#include <gtest/gtest.h>

#include "fake/FakePlatform.h"
#include "net/ServiceClient.h"

namespace glucolamp {
namespace {

using Names = std::vector<std::string>;

constexpr int kIPv4 = InterfaceAddress::kFamilyIPv4;
// Families other than IPv4 are needed only to see them refused. An interface usually has one entry
// for each of its addresses, so the same name turns up under several families.
constexpr int kIPv6 = 10;
constexpr int kLink = 17;
constexpr int kNone = InterfaceAddress::kFamilyNone;
constexpr unsigned kUp = InterfaceAddress::kFlagUp;
constexpr unsigned kUpRunning = InterfaceAddress::kFlagUp | InterfaceAddress::kFlagRunning;

// An entry counts when it is up, running, has an IPv4 address and bears a physical interface's
// name.
TEST(InterfaceFilter, KeepsPhysicalInterfacesUpRunningWithIPv4) {
    struct Case {
        const char* name;
        std::vector<InterfaceAddress> entries;
        Names names;
    };
    // Names come out in the order of their first entry that counts. In the case with en0 and en1,
    // the link-layer entry of en0 is passed over, so en1 comes first and en0 follows from its
    // later IPv4 entry. Names are case-sensitive and not trimmed: "EN0" is refused, while "en0 "
    // is kept as a second name beside "en0".
    const Case cases[] = {
        {"nothing up", {{"lo", kIPv4, kUp}, {"en0", kIPv4, 0}}, {}},
        {"en1 up but not running", {{"en0", kIPv4, kUpRunning}, {"en1", kIPv4, kUp}}, {"en0"}},
        {"running but not up", {{"en0", kIPv4, InterfaceAddress::kFlagRunning}}, {}},
        {"two IPv4 addresses, listed once", {{"en0", kIPv4, kUpRunning}, {"en0", kIPv4, kUpRunning}}, {"en0"}},
        {"only IPv6 and link layer", {{"en5", kIPv6, kUpRunning}, {"en5", kLink, kUpRunning}}, {}},
        {"an entry without an address", {{"en0", kNone, kUpRunning}}, {}},
        {"counted through its IPv4 entry only",
         {{"en0", kLink, kUpRunning}, {"en1", kIPv4, kUpRunning}, {"en0", kIPv4, kUpRunning}},
         {"en1", "en0"}},
        {"other flags do not matter", {{"en0", kIPv4, kUpRunning | 0x2 | 0x1000}}, {"en0"}},
        {"the system's order", {{"wlp2s0", kIPv4, kUpRunning}, {"enp3s0", kIPv4, kUpRunning}}, {"wlp2s0", "enp3s0"}},
        {"Linux wired and wireless names",
         {{"eno1", kIPv4, kUpRunning},
          {"ens33", kIPv4, kUpRunning},
          {"eth0", kIPv4, kUpRunning},
          {"wlan0", kIPv4, kUpRunning},
          {"enx00e04c680001", kIPv4, kUpRunning}},
         {"eno1", "ens33", "eth0", "wlan0", "enx00e04c680001"}},
        {"loopback, tunnels, bridges and container ends",
         {{"lo", kIPv4, kUpRunning},
          {"utun4", kIPv4, kUpRunning},
          {"tun0", kIPv4, kUpRunning},
          {"wg0", kIPv4, kUpRunning},
          {"tailscale0", kIPv4, kUpRunning},
          {"docker0", kIPv4, kUpRunning},
          {"br0", kIPv4, kUpRunning},
          {"virbr0", kIPv4, kUpRunning},
          {"veth1a2b3c", kIPv4, kUpRunning},
          {"ppp0", kIPv4, kUpRunning}},
         {}},
        {"names compare exactly",
         {{"en0", kIPv4, kUpRunning}, {"EN0", kIPv4, kUpRunning}, {"en0 ", kIPv4, kUpRunning}},
         {"en0", "en0 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServiceClient::physicalInterfaces(c.entries), c.names);
    }
}

// Interfaces come and go while the program runs, so a result kept from an earlier call would be
// stale.
TEST(InterfaceFilter, AsksTheInstalledListOnEveryCall) {
    fake::FakePlatform fake;
    fake.interfaces.set(std::vector<InterfaceAddress>{{"en0", kIPv4, kUpRunning}});
    EXPECT_EQ(fake.net.physicalInterfaces(), Names{"en0"});
    fake.interfaces.set(std::vector<InterfaceAddress>{{"eth1", kIPv4, kUpRunning}});
    EXPECT_EQ(fake.net.physicalInterfaces(), Names{"eth1"});
    // A list that cannot be read gives no names, the same as an empty one.
    fake.interfaces.set(std::nullopt);
    EXPECT_EQ(fake.net.physicalInterfaces(), Names{});
}

}  // namespace
}  // namespace glucolamp
