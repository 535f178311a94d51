#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "linux/SpawnedProcess.h"
#include "linux/ThreadWorkQueue.h"
#include "net/ServiceClient.h"
#include "support/SampleService.h"

namespace glucolamp {
namespace {

constexpr const char* kDemoEmail = "demo@glucolamp.org";
constexpr const char* kDemoPassword = "glucolamp";

// A loopback port that nothing listens on: bound once to learn a free number, then let go.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Sign-in and sign-out with the real curl against the sample service over HTTPS; only the
// dialog, the queues and the stores are fakes.
class AccountAgainstService : public ::testing::Test {
protected:
    // The fake interface list has no physical interface: the default route only.
    void SetUp() override { fake.settings.setUrl(service.url()); }
    std::vector<test::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<test::RecordedRequest> out;
        for (const auto& r : service.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    test::SampleService service;
    SpawnedProcess curl;
    fake::FakePlatform fake{fake::RealBackends{.processes = &curl}};
    std::shared_ptr<App> app = App::create(fake.platform);
};

TEST_F(AccountAgainstService, TheDemoAccountSignsInAndItsTokenIsAccepted) {
    fake.dialog.queueSignIn(std::string("  ") + kDemoEmail + "\t", kDemoPassword);
    app->signIn();
    fake.settle();  // the request, the token's write and the poll that the login action started
    EXPECT_EQ(fake.dialog.forms.size(), 1u);
    const std::string token = fake.settings.token();
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(fake.settings.email(), kDemoEmail);
    const auto logins = requestsTo("/api/v1/auth/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].method, "POST");
    EXPECT_EQ(logins[0].contentType, "application/json");
    EXPECT_EQ(nlohmann::json::parse(logins[0].body),
              (nlohmann::json{{"email", kDemoEmail}, {"password", kDemoPassword}, {"device", "Mac"}}));
    const auto polls = requestsTo("/api/v1/current");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].authorization, "Bearer " + token);
    EXPECT_EQ(app->state().lastError, "");
}

TEST_F(AccountAgainstService, TheServicesRefusalsAndSilenceBecomeTheDialogsMessages) {
    service.script("/api/v1/auth/login", {test::ScriptedAnswer{422, R"({"error":"invalid body"})"}});
    fake.dialog.queueSignIn(kDemoEmail, kDemoPassword);     // 422, scripted
    fake.dialog.queueSignIn(kDemoEmail, "wrong password");  // 401 from the account check
    fake.dialog.whileOpen = [&] {
        // The third attempt finds nobody listening.
        if (fake.dialog.forms.size() == 3) fake.settings.setUrl("https://127.0.0.1:" + std::to_string(closedPort()));
    };
    fake.dialog.queueSignIn(kDemoEmail, kDemoPassword);
    app->signIn();
    fake.settle();
    ASSERT_EQ(fake.dialog.forms.size(), 4u);
    EXPECT_EQ(fake.dialog.forms[1].message, "Проверьте почту и пароль (не короче 8 символов).");
    EXPECT_EQ(fake.dialog.forms[2].message, "Неверная почта или пароль.");
    EXPECT_EQ(fake.dialog.forms[3].message, "Нет связи с сервером. Попробуйте ещё раз.");
    EXPECT_EQ(fake.settings.token(), "");
}

TEST_F(AccountAgainstService, ThePasswordReachesTheServiceUnchanged) {
    const std::string password = "  \"quoted\" back\\slash \\\" ёж\t";
    fake.dialog.queueSignIn(kDemoEmail, password);
    app->signIn();
    fake.settle();
    const auto logins = requestsTo("/api/v1/auth/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(logins[0].body).at("password"), password);
    EXPECT_EQ(fake.dialog.forms.back().message, "Неверная почта или пароль.");
}

// The service holds its answer to the sign-in, far past any wait here (and curl's own limit is
// set past the hold): the request runs on the worker thread, and the user's cancel kills its
// curl, which frees the worker at once; nothing is stored or shown, and the poll that follows
// shows the signed-out text.
TEST(AccountHeldByService, CancelStopsTheHeldSignIn) {
    test::SampleService service;
    SpawnedProcess curl;
    ThreadWorkQueue worker;
    fake::FakePlatform fake{fake::RealBackends{.processes = &curl, .work = &worker}};
    // The worker ends before the fakes go: the tasks it drops hold the App, which uses them.
    struct StopFirst {
        SpawnedProcess& curl;
        ThreadWorkQueue& worker;
        ~StopFirst() {
            curl.stopAll();
            worker.shutdown();
        }
    } stopFirst{curl, worker};
    fake.settings.setUrl(service.url());
    service.script("/api/v1/auth/login", {test::ScriptedAnswer{200, R"({"token":"tk-held"})", 300'000}});
    auto app = App::create(fake.platform, CurlOptions{.transferLimitSeconds = 600});
    // Waits until the worker has run everything queued so far and the main queue is idle.
    const auto drain = [&] {
        for (;;) {
            std::promise<void> idle;
            worker.submit([&idle] { idle.set_value(); });
            if (idle.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) return false;
            if (fake.main.runPending() == 0) return true;
        }
    };

    fake.dialog.queueSignIn(kDemoEmail, kDemoPassword);
    app->signIn();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (service.requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(service.requests().size(), 1u) << "the sign-in reached the service";
    EXPECT_TRUE(fake.dialog.signingIn);

    fake.dialog.cancel();
    ASSERT_TRUE(drain()) << "the held request still holds the worker";
    EXPECT_EQ(fake.dialog.forms.size(), 1u) << "no failure shown";
    EXPECT_FALSE(fake.dialog.isOpen);
    EXPECT_EQ(fake.settings.token(), "");
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
}

TEST_F(AccountAgainstService, SignOutTellsTheServiceWithTheTokenAfterAQueuedPoll) {
    service.acceptToken("tk-service");
    fake.settings.setToken("tk-service");
    app->refresh();
    app->signOut();
    fake.settle();
    const auto all = service.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].path, "/api/v1/current");
    EXPECT_EQ(all[1].path, "/api/v1/auth/logout");
    EXPECT_EQ(all[1].method, "POST");
    EXPECT_EQ(all[1].body, "{}");
    for (const auto& r : all) EXPECT_EQ(r.authorization, "Bearer tk-service");
    EXPECT_EQ(fake.settings.token(), "");
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
}

TEST_F(AccountAgainstService, SignOutCompletesWhenTheServiceIsGone) {
    fake.settings.setToken("tk-service");
    fake.settings.setUrl("https://127.0.0.1:" + std::to_string(closedPort()));
    app->signOut();
    fake.settle();
    EXPECT_EQ(fake.settings.token(), "");
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
}

}  // namespace
}  // namespace glucolamp
