// What one poll costs the application itself, next to what one request on loopback costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/fake/FakePlatform.h"
#include "reading/PollDecision.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

// Answers of the size and shape the service sends. They share one "ts", so each is accepted
// (an equal "ts" is), and the status cycles so that the alert rules raise something now and
// then, as on a real day.
const std::vector<std::string>& answers() {
    static const std::vector<std::string> bodies = [] {
        std::vector<std::string> out;
        for (const char* status : {"норма", "норма", "низкий", "низкий"})
            out.push_back(std::string(R"({"value":5.43,"arrow":"→","status":")") + status +
                          R"(","trend":"стабильно","phrase":"Сахар в норме, стабилен","ts":1800000000.5,)"
                          R"("low":3.9,"high":10.0,"day_max":12.3,"unit":"ммоль/л","device":null})");
        return out;
    }();
    return bodies;
}

// The fakes record every call; keep their records from growing without bound.
void forgetRecords(fake::FakePlatform& fake, std::size_t iteration) {
    if (iteration % 1024 != 0) return;
    fake.notifier.posted.clear();
    fake.trace.clear();
}

// Parse and convert the answer, accept it by "ts", run the alert rules and render on fakes.
void BM_PollWork(benchmark::State& state) {
    fake::FakePlatform fake;
    auto app = App::create(fake.platform);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& body = answers()[i++ % answers().size()];
        PollDecision decision = decidePoll(app->data, PollAnswer{200, body});
        if (decision.data) app->data = std::move(*decision.data);
        if (decision.checkAlerts) app->checkAlerts();
        app->lastOk = fake.clock.now();
        app->lastError = decision.lastError;
        app->render();
        forgetRecords(fake, i);
    }
}
BENCHMARK(BM_PollWork);

// The same through fetch(): the queues, the request layer's own work and a scripted curl.
void BM_PollThroughApp(benchmark::State& state) {
    fake::FakePlatform fake;
    Settings::setToken("t0ken");
    auto app = App::create(fake.platform);
    std::size_t i = 0;
    fake.processes.setScript(
        [&i](const ChildRun&) -> std::optional<std::string> { return answers()[i % answers().size()] + "\n200"; });
    for (auto _ : state) {
        ++i;
        app->fetch();
        fake.settle();
        forgetRecords(fake, i);
    }
    if (field(app->data, "ts").empty()) state.SkipWithError("the request layer gave no answer");
}
BENCHMARK(BM_PollThroughApp);

// Remembers each benchmark's real time per iteration, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace
}  // namespace glucolamp

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    glucolamp::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& s = reporter.seconds;
    if (s.count("BM_PollWork") && s.count("BM_NetRequestLoopback"))
        std::printf("one request on loopback costs %.0f times a poll cycle's own work\n",
                    s.at("BM_NetRequestLoopback") / s.at("BM_PollWork"));
    benchmark::Shutdown();
}
