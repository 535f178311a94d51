// ServiceClient against the sample service through the real /usr/bin/curl.
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "fake/FakePlatform.h"
#include "linux/SpawnedProcess.h"
#include "net/ServiceClient.h"
#include "support/FileContent.h"
#include "support/SampleService.h"

namespace glucolamp {
namespace test {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// RecordedRequest. Moved into the unnamed namespace below, it would no longer be found, and a
// failed comparison would print raw bytes instead of the fields.
void PrintTo(const RecordedRequest& r, std::ostream* os) {
    *os << "{" << r.method << " " << r.path << " [" << r.authorization << "] [" << r.contentType << "] [" << r.body
        << "]}";
}
}  // namespace test

namespace {

using test::RecordedRequest;
using test::SampleService;
using test::ScriptedAnswer;

using test::fileContent;

// A local socket that listens but never accepts: connections open, nothing ever answers.
class SilentListener {
public:
    // The port in the address is left at zero, so the kernel picks a free one at bind and
    // getsockname reads it back. Once listen has run, the kernel completes connections by itself,
    // up to its backlog, without accept being called. A client therefore connects and then waits
    // for bytes that never come.
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        listen(fd_, 8);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on which nothing listens.
int closedPort() {
    // The temporary lives until the end of the full expression, so its port is read first and its
    // destructor closes the socket before the caller gets the number.
    return SilentListener().port();
}

class CurlLive : public ::testing::Test {
protected:
    CurlLive() {
        // Real processes; no physical interfaces, so a failure costs one attempt.
        fake.settings.setUrl(service.url());
        fake.settings.setToken("live-t0ken");
    }

    // Declared before the platform, which is given a pointer to it. Members are built in this
    // order and destroyed in reverse, so the process runner outlives its user.
    SpawnedProcess processes;
    fake::FakePlatform fake{fake::RealBackends{.processes = &processes}};
    SampleService service;
};

TEST_F(CurlLive, RequestsArriveWithExactlyTheHeaderAndTheBody) {
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> body;
        // What the service must have recorded: method, path with its query, authorization, content
        // type and body. A request without a body is a GET and carries an empty content type.
        RecordedRequest seen;
    };
    // Bodies are compared byte for byte. The raw strings hold JSON that already contains
    // backslashes, so the escaping done for curl's configuration text must be undone exactly once
    // on the way. The case with line breaks ends in a line feed, which must not be trimmed either.
    const Case cases[] = {
        {"a GET", "/api/v1/current", std::nullopt, {"GET", "/api/v1/current", "Bearer live-t0ken", "", ""}},
        {"a query",
         "/api/v1/history?hours=6",
         std::nullopt,
         {"GET", "/api/v1/history?hours=6", "Bearer live-t0ken", "", ""}},
        {"a POST",
         "/api/v1/auth/logout",
         "{}",
         {"POST", "/api/v1/auth/logout", "Bearer live-t0ken", "application/json", "{}"}},
        {"a double quote and a backslash",
         "/api/v1/auth/login",
         R"({"email":"a@b.c","password":"p\"w\\d","device":"Linux"})",
         {"POST", "/api/v1/auth/login", "Bearer live-t0ken", "application/json",
          R"({"email":"a@b.c","password":"p\"w\\d","device":"Linux"})"}},
        {"line breaks and non-ASCII letters",
         "/api/v1/auth/login",
         "{\r\n\"device\": \"Ноутбук\"\n}\n",
         {"POST", "/api/v1/auth/login", "Bearer live-t0ken", "application/json", "{\r\n\"device\": \"Ноутбук\"\n}\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list of requests is compared with a single entry below, so those of earlier
        // cases have to be gone.
        service.reset();
        // Answers are scripted by the bare path: "/api/v1/history?hours=6" is scripted as
        // "/api/v1/history". Without a question mark, find gives npos and substr keeps the whole
        // path.
        const std::string path = c.path.substr(0, c.path.find('?'));
        service.script(path, {{200, "{\"ok\":true}"}});

        EXPECT_EQ(fake.net.request(c.path, c.body), (ServiceClient::Response{200, "{\"ok\":true}"}));
        EXPECT_EQ(service.requests(), std::vector<RecordedRequest>{c.seen});
    }
}

TEST_F(CurlLive, TokenArrivesAsTheOneAuthorizationHeader) {
    struct Case {
        const char* name;
        std::string token;
        std::string authorization;
    };
    // A token with a line break is dropped as a whole, not cut at the break. The request still
    // goes out, with the header of an empty token.
    const Case cases[] = {
        // A field value loses its trailing space on the way in, so "Bearer " reads "Bearer".
        {"an empty token still sends the header", "", "Bearer"},
        {"quote and backslash", "a\"b\\c", "Bearer a\"b\\c"},
        {"non-ASCII letters", "токен", "Bearer токен"},
        {"line breaks would add a header: not sent", "abc\r\nAuthorization: Bearer injected", "Bearer"},
        {"a bare line feed: not sent", "abc\nAuthorization: Bearer injected", "Bearer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        fake.settings.setToken(c.token);
        service.script("/api/v1/current", {{200, "{}"}});
        ASSERT_TRUE(fake.net.request("/api/v1/current"));
        const auto seen = service.requests();
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].authorization, c.authorization);
    }
}

TEST_F(CurlLive, BaseAddressEndingInASlashGivesNoDoubledSlash) {
    // The request path starts with a slash of its own, so plain joining would give
    // "//api/v1/current".
    fake.settings.setUrl(service.url() + "/");
    service.script("/api/v1/current", {{200, "{}"}});
    ASSERT_TRUE(fake.net.request("/api/v1/current"));
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].path, "/api/v1/current");
}

TEST_F(CurlLive, EveryHttpStatusComesBackWithItsBody) {
    // An error status is an answer like any other and keeps its body. The body ending in a line
    // feed checks that only the line feed put before the status is taken off.
    const ServiceClient::Response cases[] = {
        {401, "{\"error\":\"нужен вход\"}"}, {500, "oops"}, {302, "moved"},  // not followed
        {200, "{\"value\":5.4}\n"},          {200, ""},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.status);
        service.script("/api/v1/current", {{static_cast<int>(expected.status), expected.body}});
        EXPECT_EQ(fake.net.request("/api/v1/current"), expected);
        // The default route stays the working one even after a 401 or a 500.
        EXPECT_EQ(fake.net.working(), ServiceClient::Route{});
    }
}

// Only a transfer curl finished is an answer: curl's failure (its exit status) gives no result at
// all, as a curl that cannot start does, whatever it wrote.
TEST_F(CurlLive, NoHttpAnswerGivesNoResult) {
    // A client of its own with a limit of one second, since the default of 15 would make the
    // silent and the slow case take that long each.
    ServiceClient net{fake.settings, processes, fake.interfaces, CurlOptions{.transferLimitSeconds = 1}};
    SilentListener silent;
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Each arrangement spoils one thing. The first points curl at the system's certificates, which
    // do not include the CA of the sample service. In the last one curl has received a status and
    // part of a body, and only its exit status tells that the transfer broke off.
    const Case cases[] = {
        {"a certificate from another CA", [&] { setenv("CURL_CA_BUNDLE", "/etc/ssl/certs/ca-certificates.crt", 1); }},
        {"a refused port", [&] { fake.settings.setUrl("https://127.0.0.1:" + std::to_string(closedPort())); }},
        {"a server that never answers",
         [&] { fake.settings.setUrl("https://127.0.0.1:" + std::to_string(silent.port())); }},
        {"an answer slower than the transfer limit",
         [&] {
             // The delay has to be longer than the one-second limit of this client.
             service.script("/api/v1/current", {{200, "{}", 3000}});
         }},
        {"a connection closed without an answer",
         [&] {
             service.script("/api/v1/current", {{200, "", 0, true}});
         }},
        {"a body cut off before its announced length",
         [&] {
             ScriptedAnswer cut{200, R"({"value":5.4,"status":"норма","phrase":"обрезано"})"};
             cut.truncateAfter = 10;
             service.script("/api/v1/current", {cut});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The address and the certificate file are put back before each arrangement, which may
        // then replace one of them. With the arrangement first, these lines would undo it; without
        // them, the wrong CA of the first case would make the later ones fail for its reason.
        service.reset();
        fake.settings.setUrl(service.url());
        setenv("CURL_CA_BUNDLE", service.caFile().c_str(), 1);
        c.arrange();
        EXPECT_EQ(net.request("/api/v1/current"), std::nullopt);
    }
    // The environment belongs to the whole process and outlasts this test, so it is left with the
    // right file whichever case comes last.
    setenv("CURL_CA_BUNDLE", service.caFile().c_str(), 1);
}

// An address from the settings that reads like an option is still only an address to curl:
// nothing is written, no other configuration is read, and the request fails as unreachable.
TEST_F(CurlLive, AnAddressLikeAnOptionIsNoOption) {
    // The process id keeps test runs that happen at the same time apart.
    const std::string written = ::testing::TempDir() + "glucolamp-curl-option-" + std::to_string(::getpid());
    fake.settings.setUrl("-o" + written);
    EXPECT_EQ(fake.net.request("/api/v1/current"), std::nullopt);
    // The request path is appended to the address, so an output option would have named this file.
    EXPECT_FALSE(std::ifstream(written + "/api/v1/current").good());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CurlLive, CurlThatCannotStartGivesNothing) {
    // Three ways for a start to fail: a path that does not exist, a certificate file, which is no
    // program, and a directory.
    for (const std::string& program : {std::string("/nonexistent/curl"), service.caFile(), std::string("/tmp")}) {
        SCOPED_TRACE(program);
        ServiceClient net{fake.settings, processes, fake.interfaces, CurlOptions{.executable = program}};
        EXPECT_EQ(net.request("/api/v1/current"), std::nullopt);
    }
    EXPECT_TRUE(service.requests().empty());
}

// The children of this process that run curl.
std::vector<std::string> curlChildren() {
    std::vector<std::string> pids;
    DIR* proc = opendir("/proc");
    // When /proc cannot be opened the loop ends at once and the list stays empty.
    while (const dirent* entry = proc ? readdir(proc) : nullptr) {
        const std::string pid = entry->d_name;
        // Only the all-digit entries of /proc are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = fileContent("/proc/" + pid + "/stat");
        // The process name stands in parentheses and may itself hold spaces or parentheses, so the
        // fields after it are counted from the last one. From "812 (curl) S 640 ..." the text
        // after ") " gives state S and parent 640. An entry with no parenthesis, such as an empty
        // read, is skipped.
        const auto close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(curl)") == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        if (parent == getpid()) pids.push_back(pid);
    }
    if (proc) closedir(proc);
    return pids;
}

TEST_F(CurlLive, TokenIsNeverOnTheCommandLineNorInTheEnvironment) {
    const std::string token = "secret-4f9c2e71";
    fake.settings.setToken(token);
    // The delay keeps curl running long enough to be looked at through /proc.
    service.script("/api/v1/auth/login", {{200, "{}", 2000}});
    // The request blocks until curl is done, so it runs on a second thread. If an assertion below
    // returns early, the future's destructor waits for that thread, and the fixture is not
    // destroyed under it.
    auto request = std::async(std::launch::async,
                              [this] { return fake.net.request("/api/v1/auth/login", "{\"password\":\"pw-77\"}"); });

    std::vector<std::string> children;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A child bears the name curl only after exec, so the command line and environment read next
    // are those of curl and not of the forked test program.
    while ((children = curlChildren()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(children.size(), 1u);
    // Both files are read before the result is fetched, because they vanish together with the
    // process.
    const std::string commandLine = fileContent("/proc/" + children[0] + "/cmdline");
    const std::string environment = fileContent("/proc/" + children[0] + "/environ");

    EXPECT_EQ(request.get(), (ServiceClient::Response{200, "{}"}));
    // Shows that the command line was really read; an empty text would pass the searches for the
    // secrets below.
    EXPECT_NE(commandLine.find(service.url() + "/api/v1/auth/login"), std::string::npos);
    for (const std::string& secret : {token, std::string("pw-77")}) {
        EXPECT_EQ(commandLine.find(secret), std::string::npos);
        EXPECT_EQ(environment.find(secret), std::string::npos);
    }
    // The token did reach the service, so its absence above does not come from a request without
    // it.
    EXPECT_EQ(service.requests().at(0).authorization, "Bearer " + token);
}

}  // namespace
}  // namespace glucolamp
