/*
 * Checks over which routes a request is tried, in what order, and which one the client remembers.
 * The fixture scripts the fake process runner by route: it reads the interface from curl's
 * arguments and returns the output set for it. The tests fill the interface list and the outputs,
 * make a request, and compare the routes of the recorded runs, the result and the working route.
 * Runs are never cleared, so tests with several requests note the number of runs first and look
 * only at those after it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "fake/FakePlatform.h"
#include "net/ServiceClient.h"

namespace glucolamp {
namespace {

constexpr const char* kUnbound = "unbound";

// Routes are named by their interface, the default one "unbound".
std::string routeOf(const ChildRun& run) {
    // The bound leaves room for the value after the option. Written as i + 1 < size it also holds
    // for an empty list, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < run.args.size(); ++i)
        if (run.args[i] == "--interface") return run.args[i + 1];
    return kUnbound;
}

ServiceClient::Route route(const std::string& name) {
    return name == kUnbound ? ServiceClient::Route{} : ServiceClient::Route{name};
}

class Routes : public ::testing::Test {
protected:
    // Each route answers with its output; routes without one get no HTTP answer.
    void answer(std::map<std::string, std::optional<std::string>> outputs) {
        // The map is captured by value, because the script is called long after this function has
        // returned.
        fake.processes.setScript([outputs](const ChildRun& run) -> std::optional<std::string> {
            auto it = outputs.find(routeOf(run));
            // A route missing from the map gets curl's output for no response. A route mapped to
            // nullopt stands for a curl that could not start. The client has to move on after
            // either.
            return it == outputs.end() ? std::optional<std::string>("\n000") : it->second;
        });
    }
    // Each name gets an IPv4 entry that is up and running, so the client leaves out only names
    // that are not physical ones.
    void list(const std::vector<std::string>& names) {
        std::vector<InterfaceAddress> table;
        for (const auto& name : names)
            table.push_back(
                {name, InterfaceAddress::kFamilyIPv4, InterfaceAddress::kFlagUp | InterfaceAddress::kFlagRunning});
        fake.interfaces.set(table);
    }
    // Makes the route the remembered one, as a request that answers over it does.
    void remember(const std::string& name) {
        // Only the wanted interface is listed and only its route answers, so a fresh client gets
        // no answer on the default route and settles on this one. This replaces both the list and
        // the script, so callers set their own afterwards.
        list(name == kUnbound ? std::vector<std::string>{} : std::vector<std::string>{name});
        std::map<std::string, std::optional<std::string>> outputs = {{name, "{}\n200"}};
        if (name != kUnbound) outputs[kUnbound] = "\n000";
        answer(outputs);
        // A fatal failure ends this helper only, not the test that called it.
        ASSERT_TRUE(net->request("/api/v1/current"));
        ASSERT_EQ(net->working(), route(name));
    }
    // Pass the number of runs made so far to leave out those of earlier requests.
    std::vector<std::string> tried(std::size_t from = 0) const {
        std::vector<std::string> names;
        const auto runs = fake.processes.runs();
        for (std::size_t i = from; i < runs.size(); ++i) names.push_back(routeOf(runs[i]));
        return names;
    }

    // A new connection, which remembers no route yet.
    void startAfresh() { net = std::make_unique<ServiceClient>(fake.settings, fake.processes, fake.interfaces); }

    // Declared before the client, which is built from its parts and must be gone before them.
    fake::FakePlatform fake;
    std::unique_ptr<ServiceClient> net =
        std::make_unique<ServiceClient>(fake.settings, fake.processes, fake.interfaces);
};

TEST_F(Routes, OrderTriedFollowsTheRememberedRoute) {
    struct Case {
        const char* name;
        std::optional<std::string> remembered;
        std::vector<std::string> listed;
        std::vector<std::string> order;
    };
    // The remembered route comes first, then the default one, then the listed interfaces in their
    // order without the remembered one. With en1 remembered and en0 and en1 listed, that gives
    // en1, unbound, en0. A remembered interface is tried even when the list no longer has it.
    const Case cases[] = {
        {"not yet known", std::nullopt, {"en0", "en1"}, {kUnbound, "en0", "en1"}},
        {"known, unbound", kUnbound, {"en0", "en1"}, {kUnbound, "en0", "en1"}},
        {"known, bound to en1", "en1", {"en0", "en1"}, {"en1", kUnbound, "en0"}},
        {"bound to an interface no longer listed", "en2", {"en0", "en1"}, {"en2", kUnbound, "en0", "en1"}},
        {"no physical interface", std::nullopt, {}, {kUnbound}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        if (c.remembered) remember(*c.remembered);
        const auto before = net->working();
        // Taken after remember, whose own runs are not part of the order.
        const auto from = fake.processes.runs().size();
        list(c.listed);
        // An empty map means that no route answers, so the client has to go through all of them.
        answer({});

        EXPECT_EQ(net->request("/api/v1/current"), std::nullopt);
        EXPECT_EQ(tried(from), c.order);
        EXPECT_EQ(net->working(), before) << "a run of failures leaves the remembered route";
    }
}

TEST_F(Routes, FirstHttpAnswerEndsTheRequestAndIsRemembered) {
    struct Case {
        const char* name;
        std::optional<std::string> remembered;
        std::map<std::string, std::optional<std::string>> outputs;
        std::vector<std::string> order;
        ServiceClient::Result result;
        std::string working;
    };
    // The order lists only the routes reached, since trying stops at the first HTTP answer. An
    // error status stops it too: after a 401 on the default route, en0 is not asked although it
    // would give a 200. A failed start and unreadable output both pass the request on to the next
    // route.
    const Case cases[] = {
        {"the default route works",
         std::nullopt,
         {{kUnbound, "{}\n200"}},
         {kUnbound},
         ServiceClient::Response{200, "{}"},
         kUnbound},
        {"the default route leads nowhere, en0 answers",
         std::nullopt,
         {{"en0", "{}\n200"}},
         {kUnbound, "en0"},
         ServiceClient::Response{200, "{}"},
         "en0"},
        {"the remembered en0 is gone, the default route answers",
         "en0",
         {{kUnbound, "{}\n200"}},
         {"en0", kUnbound},
         ServiceClient::Response{200, "{}"},
         kUnbound},
        {"a 401 pins the first route",
         std::nullopt,
         {{kUnbound, "no\n401"}, {"en0", "{}\n200"}},
         {kUnbound},
         ServiceClient::Response{401, "no"},
         kUnbound},
        {"a 500 pins the first route", "en1", {{"en1", "\n500"}}, {"en1"}, ServiceClient::Response{500, ""}, "en1"},
        {"curl that cannot start counts as no answer",
         std::nullopt,
         {{kUnbound, std::nullopt}, {"en0", "{}\n200"}},
         {kUnbound, "en0"},
         ServiceClient::Response{200, "{}"},
         "en0"},
        {"unreadable output counts as no answer",
         std::nullopt,
         {{kUnbound, "garbage"}, {"en0", "{}\n200"}},
         {kUnbound, "en0"},
         ServiceClient::Response{200, "{}"},
         "en0"},
        {"the remembered interface is listed: tried once",
         "en0",
         {{"en1", "{}\n200"}},
         {"en0", kUnbound, "en1"},
         ServiceClient::Response{200, "{}"},
         "en1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        if (c.remembered) remember(*c.remembered);
        const auto from = fake.processes.runs().size();
        list({"en0", "en1"});
        answer(c.outputs);

        EXPECT_EQ(net->request("/api/v1/current"), c.result);
        EXPECT_EQ(tried(from), c.order);
        EXPECT_EQ(net->working(), route(c.working));
    }
}

TEST_F(Routes, LaterRequestsGoOverTheRouteThatAnswered) {
    list({"en0", "en1"});
    answer({{"en0", "{}\n200"}});
    ASSERT_TRUE(net->request("/api/v1/current"));
    // The first request took two runs, the default route and en0. The second must take one, over
    // en0.
    const auto from = fake.processes.runs().size();

    EXPECT_TRUE(net->request("/api/v1/history?hours=6"));
    EXPECT_EQ(tried(from), std::vector<std::string>{"en0"});
}

// Without a list there is nothing to bind to, but the default route needs none and is still tried.
TEST_F(Routes, UnreadableInterfaceListLeavesTheDefaultRoute) {
    fake.interfaces.set(std::nullopt);
    answer({});
    EXPECT_EQ(net->request("/api/v1/current"), std::nullopt);
    EXPECT_EQ(tried(), std::vector<std::string>{kUnbound});
}

// A service on this machine answers through the loopback device alone: a try bound to a network
// card could only wait for curl's time limit, holding every later poll.
TEST_F(Routes, ServiceOnThisMachineIsAskedOnTheDefaultRouteOnly) {
    // The host decides, whatever the port, the folder or the case of its letters. Loopback covers
    // all of 127.x.x.x, also written as an IPv6-mapped address, as well as localhost with a final
    // dot and names ending in ".localhost". "127.example.org" and "localhost.example.org" only
    // begin like such hosts and get every route.
    const struct {
        const char* url;
        bool loopback;
    } cases[] = {
        {"https://127.0.0.1:8443", true},
        {"http://127.3.4.5", true},
        {"https://[::1]:8443/base/", true},
        {"https://localhost", true},
        {"https://LOCALHOST.:8443", true},
        {"https://api.localhost", true},
        {"https://[::ffff:127.0.0.1]", true},
        {"https://cabinet.glucolamp.org", false},
        {"https://10.0.0.1", false},
        {"https://127.example.org", false},
        {"https://[::2]", false},
        {"https://localhost.example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        fake.settings.setUrl(c.url);
        startAfresh();
        // Two usable interfaces are listed, so a single try can come only from the kind of
        // address.
        list({"eth0", "wlan0"});
        answer({});
        const auto from = fake.processes.runs().size();
        EXPECT_EQ(net->request("/api/v1/current"), std::nullopt);
        const std::vector<std::string> all{kUnbound, "eth0", "wlan0"};
        EXPECT_EQ(tried(from), c.loopback ? std::vector<std::string>{kUnbound} : all);
    }
}

TEST_F(Routes, EveryAttemptCarriesThePathAndTheBody) {
    // The default route gives no answer and en0 does, so the loop sees one unbound and one bound
    // attempt, and the second must carry the same path and body as the first.
    list({"en0"});
    answer({{"en0", "{}\n200"}});
    net->request("/api/v1/auth/logout", "{}");
    for (const auto& run : fake.processes.runs()) {
        EXPECT_EQ(run.args.back(), fake.settings.url() + "/api/v1/auth/logout");
        EXPECT_NE(run.input.find("data-binary = \"{}\"\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace glucolamp
