/*
 * Checks what ServiceClient hands to curl and how it reads the output back, without starting a
 * process. A fake process runner records each run with its program, arguments, standard input and
 * output limit, and returns whatever text the test has scripted. The tests set address and token
 * in the fake settings, make a request, and then compare the recorded run or the returned result.
 * A script has to be in place before the request that is to use it. Runs pile up in a platform, so
 * tests that count them make one request per platform.
 */
#include <gtest/gtest.h>

#include "fake/FakePlatform.h"
#include "net/ServiceClient.h"

namespace glucolamp {
namespace {

using Args = std::vector<std::string>;

class Curl : public ::testing::Test {
protected:
    // The one run that a request made.
    ChildRun onlyRun() const {
        // A failed EXPECT lets the test go on, and front() of an empty list is undefined, so an
        // empty run is returned in that case.
        const auto runs = fake.processes.runs();
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? ChildRun{} : runs.front();
    }
    fake::FakePlatform fake;
};

TEST_F(Curl, CommandLineAndConfigurationText) {
    struct Case {
        const char* name;
        std::string url, token, path;
        // A body turns the request into a POST with a JSON content type. An interface name makes
        // the case look at the second attempt, the one bound to that interface.
        std::optional<std::string> body, interfaceName;
        Args args;
        std::string input;
    };
    // curl replaces the variable with the status after the transfer, so its output is the body, a
    // line feed and the status, as in "{}\n200".
    const std::string w = "\n%{http_code}";
    // Token and body go through standard input, which "-K -" makes curl read as configuration, so
    // neither shows among the arguments. Inside the quoted values a quote and a backslash each get
    // a backslash in front, and line breaks become \r and \n: the body text a\"b\\c is written as
    // a\\\"b\\\\c. Trailing slashes of the base address go before the path is added. An address
    // that starts with a dash is preceded by "--", which ends the options.
    const Case cases[] = {
        {"no interface and no body",
         "https://glucose.test",
         "t0ken",
         "/api/v1/current",
         std::nullopt,
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "https://glucose.test/api/v1/current"},
         "header = \"Authorization: Bearer t0ken\"\n"},
        {"an interface and a body: interface first, the address last",
         "https://glucose.test",
         "t0ken",
         "/api/v1/auth/logout",
         "{}",
         "en0",
         {"-s", "-m", "15", "-K", "-", "-w", w, "--interface", "en0", "-H", "Content-Type: application/json",
          "https://glucose.test/api/v1/auth/logout"},
         "header = \"Authorization: Bearer t0ken\"\ndata-binary = \"{}\"\n"},
        {"a base address ending in slashes, the query unchanged",
         "https://glucose.test//",
         "t",
         "/api/v1/history?hours=6",
         std::nullopt,
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "https://glucose.test/api/v1/history?hours=6"},
         "header = \"Authorization: Bearer t\"\n"},
        {"a base address under a folder keeps its folder",
         "https://example.org/glucose/",
         "t",
         "/api/v1/current",
         std::nullopt,
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "https://example.org/glucose/api/v1/current"},
         "header = \"Authorization: Bearer t\"\n"},
        {"an IPv6 literal keeps its brackets and port",
         "http://[::1]:8080",
         "t",
         "/api/v1/current",
         std::nullopt,
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "http://[::1]:8080/api/v1/current"},
         "header = \"Authorization: Bearer t\"\n"},
        {"an empty base address",
         "",
         "t",
         "/api/v1/current",
         std::nullopt,
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "/api/v1/current"},
         "header = \"Authorization: Bearer t\"\n"},
        {"a body with a double quote, a backslash and line breaks",
         "https://glucose.test",
         "t",
         "/api/v1/auth/login",
         "{\"password\":\"a\\\"b\\\\c\"}\r\n",
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "-H", "Content-Type: application/json",
          "https://glucose.test/api/v1/auth/login"},
         "header = \"Authorization: Bearer t\"\ndata-binary = "
         "\"{\\\"password\\\":\\\"a\\\\\\\"b\\\\\\\\c\\\"}\\r\\n\"\n"},
        {"a base address that looks like an option stays an address",
         "-o/tmp/x",
         "t",
         "/api/v1/current",
         std::nullopt,
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "--", "-o/tmp/x/api/v1/current"},
         "header = \"Authorization: Bearer t\"\n"},
        {"an empty token still sends the header",
         "https://glucose.test",
         "",
         "/api/v1/current",
         std::nullopt,
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "https://glucose.test/api/v1/current"},
         "header = \"Authorization: Bearer \"\n"},
        {"a token with a quote and a backslash, escaped",
         "https://glucose.test",
         "a\"b\\c",
         "/api/v1/current",
         std::nullopt,
         std::nullopt,
         {"-s", "-m", "15", "-K", "-", "-w", w, "https://glucose.test/api/v1/current"},
         "header = \"Authorization: Bearer a\\\"b\\\\c\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new platform for each case starts with no runs and no remembered route, so the counts
        // below hold for this case alone.
        fake::FakePlatform platform;
        platform.settings.setUrl(c.url);
        platform.settings.setToken(c.token);
        // A route over an interface is tried when the default one gets no answer.
        if (c.interfaceName) {
            platform.interfaces.set(
                std::vector<InterfaceAddress>{{*c.interfaceName, InterfaceAddress::kFamilyIPv4,
                                               InterfaceAddress::kFlagUp | InterfaceAddress::kFlagRunning}});
            // This is what curl writes when it got no HTTP response: no body and status 000. The
            // default route thus fails and the client goes on to the interface, which makes two
            // runs.
            platform.processes.setScript([](const ChildRun&) { return std::optional<std::string>("\n000"); });
        }
        platform.net.request(c.path, c.body);
        const auto runs = platform.processes.runs();
        ASSERT_EQ(runs.size(), c.interfaceName ? 2u : 1u);
        // The last run is the one over the interface when there is one, and otherwise the only
        // one.
        EXPECT_EQ(runs.back().executable, "/usr/bin/curl");
        EXPECT_EQ(runs.back().args, c.args);
        EXPECT_EQ(runs.back().input, c.input);
    }
}

// curl turns the \r and \n escapes of its configuration text back into line breaks, which
// would end the header line and start lines of the token's choosing.
// curl's exit status decides: a transfer it did not finish is no answer, whatever it wrote.
TEST_F(Curl, OnlyAFinishedTransferIsAnAnswer) {
    // The scripted text would pass as a full answer, and the fake reports no exit status. What can
    // be checked here is that the client asks the runner for output of a successful run only.
    fake.processes.setScript([](const ChildRun&) { return std::optional<std::string>("{}\n200"); });
    ServiceClient net(fake.settings, fake.processes, fake.interfaces);
    net.request("/api/v1/current");
    EXPECT_TRUE(onlyRun().onlyOnSuccess);
}

TEST_F(Curl, TokenWithAControlCharacterIsNotSent) {
    using namespace std::string_literals;
    // The s suffix keeps the token with the zero byte whole; as a plain C string it would end
    // after the "a". Tab and DEL are refused like the line breaks.
    for (const std::string& token :
         {"abc\r\nX-Injected: yes"s, "abc\nAuthorization: Bearer other"s, "a\0b"s, "tab\there"s, "del\x7f"s}) {
        SCOPED_TRACE(token);
        fake::FakePlatform platform;
        platform.settings.setToken(token);
        platform.net.request("/api/v1/current");
        ASSERT_EQ(platform.processes.runs().size(), 1u);
        // The token is left out entirely, not stripped of the bad character, and the request is
        // made all the same.
        EXPECT_EQ(platform.processes.runs()[0].input, "header = \"Authorization: Bearer \"\n");
    }
}

TEST_F(Curl, TokenWithNonAsciiLettersIsSentAsItsBytes) {
    // Where char is signed these bytes are negative, so a plain comparison with the first
    // printable character would take them for control characters and drop the token.
    fake.settings.setToken("токен");
    fake.net.request("/api/v1/current");
    EXPECT_EQ(onlyRun().input, "header = \"Authorization: Bearer токен\"\n");
}

TEST_F(Curl, TransferLimitAndProgramCanBeChanged) {
    ServiceClient net{fake.settings, fake.processes, fake.interfaces,
                      CurlOptions{.executable = "/opt/other/curl", .transferLimitSeconds = 2}};
    net.request("/api/v1/current");
    const auto run = onlyRun();
    EXPECT_EQ(run.executable, "/opt/other/curl");
    // The limit follows "-s" as the second and third argument.
    EXPECT_EQ((Args{run.args[1], run.args[2]}), (Args{"-m", "2"}));
    // Room for the largest body, the line feed and the status; curl is stopped past it.
    EXPECT_GE(run.outputLimit, ServiceClient::kMaxBodyBytes + 4);
    // The upper bound keeps the allowance close to the body limit, so a runaway answer is cut off
    // soon after it.
    EXPECT_LE(run.outputLimit, ServiceClient::kMaxBodyBytes + 64);
}

TEST_F(Curl, OutputIsSplitAtTheLastLineFeed) {
    struct Case {
        const char* name;
        std::optional<std::string> output;
        ServiceClient::Result result;
    };
    // The text after the last line feed has to be a whole number with nothing around it.
    // "line\n\n204" therefore gives status 204 and the body "line\n". A sign is accepted, while
    // spaces, letters, a lone sign or twenty digits, too many for 64 bits, make the output
    // unreadable. A body of exactly kMaxBodyBytes is still returned, and one byte more gives no
    // result.
    const Case cases[] = {
        {"a JSON object and 200", "{\"value\":5.4}\n200", ServiceClient::Response{200, "{\"value\":5.4}"}},
        {"a body ending in a line feed keeps it", "line\n\n204", ServiceClient::Response{204, "line\n"}},
        {"a body of several lines", "a\nb\n500", ServiceClient::Response{500, "a\nb"}},
        {"no answer", "\n000", ServiceClient::Response{0, ""}},
        {"a sign", "x\n+401", ServiceClient::Response{401, "x"}},
        {"a negative number", "x\n-1", ServiceClient::Response{-1, "x"}},
        {"empty output", "", std::nullopt},
        {"no line feed", "200", std::nullopt},
        {"nothing after the line feed", "body\n", std::nullopt},
        {"a space before the status", "body\n 200", std::nullopt},
        {"a space after the status", "body\n200 ", std::nullopt},
        {"a bare sign", "body\n-", std::nullopt},
        {"letters", "body\nabc", std::nullopt},
        {"an invalid byte", "body\n20\xff", std::nullopt},
        {"beyond 64 bits", "body\n99999999999999999999", std::nullopt},
        {"curl could not start", std::nullopt, std::nullopt},
        {"the largest body read", std::string(ServiceClient::kMaxBodyBytes, 'x') + "\n200",
         ServiceClient::Response{200, std::string(ServiceClient::kMaxBodyBytes, 'x')}},
        {"a larger body", std::string(ServiceClient::kMaxBodyBytes + 1, 'x') + "\n200", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script refers to the case of this round and is replaced before the next request.
        fake.processes.setScript([&](const ChildRun&) { return c.output; });
        // An output that is no answer leaves the result absent; status 0 too, on the one route.
        const ServiceClient::Result expected = c.result && c.result->status != 0 ? c.result : std::nullopt;
        EXPECT_EQ(fake.net.request("/api/v1/current"), expected);
    }
}

}  // namespace
}  // namespace glucolamp
