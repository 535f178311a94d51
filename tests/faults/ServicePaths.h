#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "linux/SpawnedProcess.h"
#include "net/ServiceClient.h"
#include "settings/Settings.h"
#include "support/SampleService.h"

namespace glucolamp::test {

// What one exchange with the service came to, as the user sees it.
enum class ExchangeResult {
    Usable,    // the answer was taken: a reading, history points, a stored token
    Unusable,  // an answer came but could not be used: "сервер ответил 200" and the like
    NoAnswer,  // as if the service could not be reached
};

inline std::ostream& operator<<(std::ostream& os, ExchangeResult o) {
    return os << (o == ExchangeResult::Usable ? "Usable" : o == ExchangeResult::Unusable ? "Unusable" : "NoAnswer");
}

// The result of each of the three requests the application makes: the poll, the history load
// and the sign-in.
struct PathResults {
    ExchangeResult poll, history, signIn;
    bool operator==(const PathResults&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PathResults& o) {
    return os << "{poll " << o.poll << ", history " << o.history << ", sign-in " << o.signIn << "}";
}

// The App on fakes, except for what talks to the service: the real curl, run by the real
// child-process service, against the sample service over HTTPS on loopback. Signed in, with a
// reading held, so that a failure can be told from an answer.
class ServicePaths : public ::testing::Test {
public:
    static constexpr const char* kToken = "fault-t0ken";
    static constexpr const char* kNewToken = "t-new";
    // An answer every path can use: a reading, one history point and a token.
    static std::string usableBody() {
        return R"({"value":5.4,"arrow":"→","status":"норма","ts":1799999990,"points":[[1799999990,5.4]],"token":")" +
               std::string(kNewToken) + "\"}";
    }

    // How the App runs curl; a fixture may put another program in its place.
    virtual CurlOptions curlOptions() { return {}; }

    void SetUp() override {
        // The fake interface list has no physical interface: one attempt per request.
        app = App::create(fake.platform, curlOptions());
        fake.settings.setUrl(service.url());
        service.acceptToken(kToken);
        fake.settings.setToken(kToken);
        fake.settings.setEmail("demo@glucolamp.org");
        service.script("/api/v1/current", {{200, R"({"value":6.1,"status":"норма","ts":1799999980})"}});
        app->refresh();
        fake.settle();
        ASSERT_EQ(fake.item.title, "6,1");
    }

    // Each path in turn with the same scripted answer (when given), run as the user starts it.
    PathResults eachPath(const std::optional<ScriptedAnswer>& answer) {
        PathResults results{};
        results.poll = poll(answer);
        results.history = history(answer);
        results.signIn = signIn(answer);
        return results;
    }

    ExchangeResult poll(const std::optional<ScriptedAnswer>& answer) {
        if (answer) service.script("/api/v1/current", {*answer});
        app->refresh();
        fake.settle();
        EXPECT_FALSE(app->state().polling);
        EXPECT_EQ(fake.settings.token(), kToken) << "no token is lost";
        if (app->state().lastError == "нет связи с сервером") {
            EXPECT_EQ(fake.item.title, "6,1") << "the held reading stays";
            return ExchangeResult::NoAnswer;
        }
        if (app->state().lastError == "сервер ответил 200") {
            EXPECT_EQ(fake.item.title, "—");
            return ExchangeResult::Unusable;
        }
        EXPECT_EQ(app->state().lastError, "");
        EXPECT_EQ(fake.item.title, "5,4→");
        return ExchangeResult::Usable;
    }

    ExchangeResult history(const std::optional<ScriptedAnswer>& answer) {
        if (answer) service.script("/api/v1/history", {*answer});
        app->rebuildMenu();  // the menu's chart loads its range
        fake.settle();
        EXPECT_EQ(fake.settings.token(), kToken) << "no token is lost";
        if (app->chart().points()) {
            EXPECT_EQ(app->chart().points()->size(), 1u);
            return ExchangeResult::Usable;
        }
        if (app->chart().message() == "Нет связи с сервером") return ExchangeResult::NoAnswer;
        EXPECT_EQ(app->chart().message(), "Нет данных за этот период");
        return ExchangeResult::Unusable;
    }

    // Last: only a usable answer changes the token, and every other must leave it as it was.
    ExchangeResult signIn(const std::optional<ScriptedAnswer>& answer) {
        if (answer) service.script("/api/v1/auth/login", {*answer});
        fake.dialog.forms.clear();
        fake.dialog.queueSignIn("demo@glucolamp.org", "password");  // then the user cancels
        app->signIn();
        EXPECT_TRUE(fake.work.runNext()) << "the request, on the work queue";
        fake.main.runPending();  // its result: the token's write (when signed in), then a poll, left queued
        if (fake.dialog.forms.size() == 1) {
            EXPECT_TRUE(fake.work.runNext());
            EXPECT_EQ(fake.settings.token(), kNewToken);
            return ExchangeResult::Usable;
        }
        EXPECT_EQ(fake.settings.token(), kToken) << "no token is lost";
        if (fake.dialog.forms.size() != 2) {
            ADD_FAILURE() << fake.dialog.forms.size() << " dialogs";
            return ExchangeResult::Unusable;
        }
        const std::string& message = fake.dialog.forms[1].message;
        if (message == "Нет связи с сервером. Попробуйте ещё раз.") return ExchangeResult::NoAnswer;
        EXPECT_EQ(message, "Проверьте почту и пароль (не короче 8 символов).");
        return ExchangeResult::Unusable;
    }

    SampleService service;
    SpawnedProcess curl;
    fake::FakePlatform fake{fake::RealBackends{.processes = &curl}};
    std::shared_ptr<App> app;
};

}  // namespace glucolamp::test
