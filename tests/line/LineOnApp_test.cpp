// The status line driven by the real App on the fake platform: the class of each line follows
// the display state, and staleness follows the clock.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "line/LineStatusItem.h"

namespace glucolamp {
namespace {

class LineOnApp : public ::testing::Test {
protected:
    LineOnApp() { fake.settings.setToken("t0ken"); }

    // curl's output for a reading with this status, measured now.
    void answerWithStatus(const std::string& status) {
        nlohmann::json reading{{"value", 5.4},
                               {"arrow", "→"},
                               {"status", status},
                               {"trend", "стабильно"},
                               {"phrase", "сахар " + status},
                               {"ts", fake.clock.now()}};
        answer(reading.dump() + "\n200");
    }
    void answer(std::string curlOutput) {
        fake.processes.setScript([curlOutput](const ChildRun&) { return std::optional<std::string>(curlOutput); });
    }

    std::vector<nlohmann::json> lines() const {
        std::vector<nlohmann::json> parsed;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) parsed.push_back(nlohmann::json::parse(line));
        return parsed;
    }
    std::string lastClass() const {
        const auto all = lines();
        return all.empty() ? "" : all.back()["class"].get<std::string>();
    }

    fake::FakePlatform fake;
    std::string out;
    LineStatusItem item{[this](std::string_view line) {
        out += line;
        return true;
    }};
    Platform platform{
        fake.clock,       fake.main,          fake.work,     item,           fake.menu,      fake.badgeWindow,
        fake.calendar,    fake.dialog,        fake.notifier, fake.sounds,    fake.autostart, fake.browser,
        fake.application, fake.settingsStore, fake.secrets,  fake.processes, fake.interfaces};
};

struct StatusCase {
    const char* status;
    const char* cls;
};
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.status << " -> " << c.cls;
}

class LineClass : public LineOnApp, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(LineClass, FollowsTheStatusOfAFreshReading) {
    answerWithStatus(GetParam().status);
    auto app = App::create(platform);
    app->start();
    fake.settle();
    EXPECT_EQ(lastClass(), GetParam().cls) << GetParam().status;
}

INSTANTIATE_TEST_SUITE_P(Table, LineClass,
                         ::testing::Values(StatusCase{"норма", "normal"}, StatusCase{"низкий", "low"},
                                           StatusCase{"срочно низкий", "low"}, StatusCase{"высокий", "high"},
                                           StatusCase{"очень высокий", "high"}, StatusCase{"нет данных", "stale"},
                                           StatusCase{"низкий и высокий", "low"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(LineOnApp, ALowReadingTurnsStaleOnlyAfter180SecondsWithoutAnAnswer) {
    answerWithStatus("низкий");
    auto app = App::create(platform);
    app->start();
    fake.settle();
    ASSERT_EQ(lastClass(), "low");
    const auto first = lines().back();

    answer("\n000");  // the service stops answering; the reading stays but ages
    fake.advance(180);
    fake.settle();
    EXPECT_EQ(lastClass(), "low");
    fake.advance(15);  // the next redraw, 195 s after the last good answer
    EXPECT_EQ(lastClass(), "stale");
    EXPECT_EQ(lines().back()["text"], first["text"]);  // the value is still shown, in grey
}

TEST_F(LineOnApp, EachRedrawIsOneLine) {
    answerWithStatus("норма");
    auto app = App::create(platform);
    app->start();
    fake.settle();
    const auto before = lines().size();
    fake.advance(15);  // the redraw timer alone
    EXPECT_EQ(lines().size(), before + 1);
}

// While the keyring shows its prompt it is read again every few seconds; those reads print
// nothing: a line comes after a poll's answer and from the 15-second redraw only.
TEST_F(LineOnApp, TheKeyringPromptsRechecksPrintNothing) {
    answerWithStatus("норма");
    fake.secrets.prompting = true;
    auto app = App::create(platform);
    app->start();
    fake.settle();
    ASSERT_EQ(lines().size(), 1u) << "the first drawing, \"подключение…\"";
    for (int i = 0; i < 7; ++i) {  // rechecks at 2, 4, …, 14 s
        fake.advance(App::kPromptRecheckSeconds);
        fake.settle();
    }
    EXPECT_EQ(lines().size(), 1u) << "no line for a recheck";
    fake.advance(1);  // 15 s: the redraw timer
    fake.settle();
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines().back()["tooltip"], "Glucolamp: подключение…");

    fake.secrets.prompting = false;  // the user allowed it: the next recheck polls
    fake.advance(App::kPromptRecheckSeconds);
    fake.settle();
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines().back()["text"], "5,4→");
}

// The keyring is read off the main thread: until it answers, the line says "подключение…";
// its answer of no token opens the dialog, which takes the terminal with nothing printed since.
TEST_F(LineOnApp, NothingIsPrintedWhileTheSignInDialogIsOpen) {
    fake.settings.setToken("");
    std::string printedWhileOpen = "unset";
    fake.dialog.whileOpen = [&] { printedWhileOpen = out; };
    auto app = App::create(platform);
    app->start();
    const std::string printedAtStart = out;
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back()["tooltip"], "Glucolamp: подключение…");
    fake.settle();
    EXPECT_EQ(printedWhileOpen, printedAtStart);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back()["class"], "stale");
    EXPECT_EQ(lines().back()["tooltip"], "Glucolamp: войдите в аккаунт");
}

}  // namespace
}  // namespace glucolamp
