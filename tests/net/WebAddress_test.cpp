/*
 * Checks which texts count as a web address and which host is read out of one. A table gives
 * isWebAddress a text and the expected verdict, and a separate test takes hostOf through the parts
 * that surround a host. A text that is no address yields an empty host.
 */
#include "net/WebAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace glucolamp {
namespace {

struct AddressCase {
    const char* text;
    bool web;
};

class WebAddresses : public ::testing::TestWithParam<AddressCase> {};

// The quotes in the message make a leading space or a trailing line break visible.
TEST_P(WebAddresses, AreAbsoluteHttpAddressesWithAHost) {
    EXPECT_EQ(isWebAddress(GetParam().text), GetParam().web) << '"' << GetParam().text << '"';
}

// The scheme may be in capitals and the port may be empty after its colon, but a host is required:
// a port alone does not do. A percent sign needs two hex digits after it, so %20 passes while %2
// and %zz fail.
INSTANTIATE_TEST_SUITE_P(
    Table, WebAddresses,
    ::testing::Values(AddressCase{"https://cabinet.glucolamp.org", true}, AddressCase{"HTTPS://Example.ORG/", true},
                      AddressCase{"http://[::1]:8080/a?b=1&c=%20#top", true},
                      AddressCase{"https://user:pw@example.org:443/x;y", true},
                      AddressCase{"https://example.org:", true}, AddressCase{"https://", false},
                      AddressCase{"https:///path", false}, AddressCase{"https://:443", false},
                      AddressCase{"https:example.org", false}, AddressCase{"ftp://example.org", false},
                      AddressCase{"javascript:alert(1)", false}, AddressCase{"-https://example.org", false},
                      AddressCase{" https://example.org", false}, AddressCase{"https://exa mple.org", false},
                      AddressCase{"https://example.org/\n", false}, AddressCase{"https://example.org/%zz", false},
                      AddressCase{"https://example.org/%2", false}, AddressCase{"https://example.org:44a3", false},
                      AddressCase{"https://example.org/a#b#c", false}, AddressCase{"https://example.org/[x]", false},
                      AddressCase{"https://[::1", false}, AddressCase{"https://пример.рф", false}));

// The sign-in hint's host and curl's address come from the same reading of the address.
TEST(WebAddressParts, HostOfAnAddress) {
    EXPECT_EQ(hostOf("https://cabinet.glucolamp.org"), "cabinet.glucolamp.org");
    // The user, password, port, path, query and fragment all fall away. An IPv6 host also loses
    // its brackets.
    EXPECT_EQ(hostOf("https://user:pw@example.org:8443/x?y#z"), "example.org");
    EXPECT_EQ(hostOf("http://[::1]:8080/"), "::1");
    EXPECT_EQ(hostOf("not an address"), "");
}

}  // namespace
}  // namespace glucolamp
