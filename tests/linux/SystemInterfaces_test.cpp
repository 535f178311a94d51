/*
 * Checks on the machine's real interfaces that loopback is listed but kept out of the physical
 * ones.
 */
#include "linux/SystemInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "net/ServiceClient.h"

namespace glucolamp {
namespace {

TEST(SystemInterfaces, ListsLoopbackWhichIsNeverAPhysicalRoute) {
    auto addresses = SystemInterfaces().addresses();
    ASSERT_TRUE(addresses);
    const auto loopback = std::find_if(addresses->begin(), addresses->end(), [](const InterfaceAddress& a) {
        return a.name == "lo" && a.family == InterfaceAddress::kFamilyIPv4;
    });
    ASSERT_NE(loopback, addresses->end());
    // Both bits, 0x40 and 0x01, must be set; masking first lets other flags be present without
    // failing the comparison.
    EXPECT_EQ(loopback->flags & 0x41u, 0x41u);
    const auto names = ServiceClient::physicalInterfaces(*addresses);
    EXPECT_EQ(std::count(names.begin(), names.end(), "lo"), 0);
}

}  // namespace
}  // namespace glucolamp
