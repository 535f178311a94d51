/*
 * Checks how the App fills the chart's history, with fake queues and scripted curl output in place
 * of threads and a network. A menu rebuild queues a load for the chart's current range; the work
 * queue runs curl, and the answer returns through the main queue, where it sets message and points
 * and asks for a redraw. The tests step or settle these queues themselves, so they can look
 * between the steps. An answer for a range no longer shown must leave the chart alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "chart/ChartPainter.h"
#include "fake/FakeCanvas.h"
#include "fake/FakePlatform.h"

namespace glucolamp {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

using Points = std::optional<std::vector<HistoryPoint>>;

// curl's standard output for an answer: the body, a line feed and the status.
std::string curlOutput(const std::string& body, int status) {
    // The status is not padded: 0 would give "0", so the table spells out curl's "000" by hand.
    return body + "\n" + std::to_string(status);
}

class HistoryLoad : public ::testing::Test {
protected:
    // The token is stored before the App exists, and start() is not called, so no launch poll or
    // timer adds requests of its own.
    HistoryLoad() {
        fake.settings.setToken("t0ken");
        app = App::create(fake.platform);
        app->chart().onRedraw = [this] { ++redraws; };
    }
    // Answers every request with the output for its address; no entry: curl could not start.
    void answerByAddress(std::map<std::string, std::string> outputs) {
        fake.processes.setScript([outputs](const ChildRun& run) -> std::optional<std::string> {
            for (const auto& [suffix, output] : outputs)
                if (run.args.back().ends_with(suffix)) return output;
            return std::nullopt;
        });
    }

    // Declared before app so that it is destroyed after it: the App works on this platform.
    fake::FakePlatform fake;
    std::shared_ptr<App> app;
    int redraws = 0;
};

TEST_F(HistoryLoad, AsksForTheChartsRangeOffTheMainThread) {
    app->chart().setHours(12);
    app->rebuildMenu();
    EXPECT_EQ(fake.work.pendingCount(), 1u);
    EXPECT_TRUE(fake.processes.runs().empty());  // nothing blocking happened on the caller's thread
    fake.settle();
    ASSERT_FALSE(fake.processes.runs().empty());
    EXPECT_THAT(fake.processes.runs().front().args.back(), EndsWith("/api/v1/history?hours=12"));
}

struct OutcomeCase {
    const char* name;
    std::optional<std::string> output;  // none: curl could not start
    std::string message;
    Points points;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class HistoryOutcome : public HistoryLoad, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(HistoryOutcome, SetsMessageAndPointsAndRedraws) {
    const auto& c = GetParam();
    // The chart is still at its initial 6 hours, so only that address gets an answer; a case
    // without output leaves the map empty and curl fails to start.
    answerByAddress(c.output ? std::map<std::string, std::string>{{"hours=6", *c.output}}
                             : std::map<std::string, std::string>{});
    redraws = 0;
    app->rebuildMenu();
    fake.settle();
    EXPECT_EQ(app->chart().message(), c.message);
    EXPECT_EQ(app->chart().points(), c.points);
    EXPECT_GT(redraws, 0);
}

const char* const kNoServer = "Нет связи с сервером";
// Expected beside good points as well, so the message alone does not tell an empty chart from a
// filled one.
const char* const kNoData = "Нет данных за этот период";
// Sent with both 500 and 200: the same body yields points only with the 200, so the status
// decides.
const std::string kTwoPoints = R"({"points": [[1700000000, 5.4], [1700000300, 6.1]]})";

INSTANTIATE_TEST_SUITE_P(
    App, HistoryOutcome,
    ::testing::Values(OutcomeCase{"curl_missing", std::nullopt, kNoServer, std::nullopt},
                      OutcomeCase{"no_answer", "\n000", kNoServer, std::nullopt},
                      OutcomeCase{"server_error", curlOutput(kTwoPoints, 500), kNoData, std::nullopt},
                      OutcomeCase{"no_points", curlOutput(R"({"points": []})", 200), kNoData, std::nullopt},
                      OutcomeCase{"good", curlOutput(kTwoPoints, 200), kNoData,
                                  std::vector<HistoryPoint>{{1700000000, 5.4}, {1700000300, 6.1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryLoad, AnAnswerForARangeNoLongerShownIsDropped) {
    answerByAddress({{"hours=6", curlOutput(R"({"points": [[1, 6]]})", 200)},
                     {"hours=24", curlOutput(R"({"points": [[2, 24]]})", 200)}});
    app->chart().onRange = [this](std::int64_t) { app->rebuildMenu(); };
    fake::FakeCanvas canvas;
    ChartPainter painter(app->chart());
    painter.draw(canvas, fake.clock.now(), fake.calendar);

    app->rebuildMenu();                                  // 6 hours
    fake.work.runNext();                                 // its answer is on its way to the main thread
    const auto range = painter.rangeAt(Point{340, 10});  // the 24-hour button
    ASSERT_TRUE(range);
    app->chart().chooseRange(*range);
    ASSERT_EQ(app->chart().hours(), 24);
    redraws = 0;

    fake.main.runPending();  // the 6-hour answer arrives
    EXPECT_EQ(redraws, 0);
    EXPECT_FALSE(app->chart().points());
    EXPECT_EQ(app->chart().message(), "Загружаю…");

    fake.settle();  // the 24-hour answer
    // Each scripted value equals its range, so a 6 here would mean the late answer had won.
    EXPECT_EQ(app->chart().points(), (Points{{{2, 24}}}));
    EXPECT_GT(redraws, 0);
}

}  // namespace
}  // namespace glucolamp
