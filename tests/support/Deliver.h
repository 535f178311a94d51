#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/App.h"
#include "fake/FakePlatform.h"

namespace glucolamp::test {

// curl's standard output as the transport asks for it: the body, a line break, the status.
inline fake::FakeChildProcess::Script answering(int status, std::string body) {
    return [status, body = std::move(body)](const ChildRun&) -> std::optional<std::string> {
        return body + "\n" + std::to_string(status);
    };
}

// What curl prints when no route answered.
inline fake::FakeChildProcess::Script silence() {
    return [](const ChildRun&) -> std::optional<std::string> { return std::string("\n000"); };
}

// The App polls once, the fake curl running the script; everything then runs until idle. The
// App asks only with a token stored.
inline void pollWith(fake::FakePlatform& fake, App& app, fake::FakeChildProcess::Script curl) {
    EXPECT_FALSE(fake.settings.token().empty()) << "the App polls only when signed in";
    fake.processes.setScript(std::move(curl));
    app.refresh();
    fake.settle();
}

// The service answers the App's next poll with 200 and this body: a reading the App takes as
// its own (unless it holds a newer one), with the alert check that comes with it.
inline void deliver(fake::FakePlatform& fake, App& app, std::string body) {
    pollWith(fake, app, answering(200, std::move(body)));
}

}  // namespace glucolamp::test
