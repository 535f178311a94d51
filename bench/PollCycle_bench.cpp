// What one poll costs the application itself, next to what one request on loopback costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/App.h"
#include "fake/FakePlatform.h"

#if GLUCOLAMP_BENCH_LOOPBACK
#include "LoopbackNet.h"
#endif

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

// One poll through the App on fakes: the queues, the request layer's own work and a scripted
// curl, then parsing and converting the answer, accepting it by "ts", the alert rules and the
// render. Everything but the child process and the network.
void BM_PollWork(benchmark::State& state) {
    fake::FakePlatform fake;
    fake.settings.setToken("t0ken");
    auto app = App::create(fake.platform);
    std::size_t i = 0;
    fake.processes.setScript(
        [&i](const ChildRun&) -> std::optional<std::string> { return answers()[i % answers().size()] + "\n200"; });
    for (auto _ : state) {
        ++i;
        app->refresh();
        fake.settle();
        forgetRecords(fake, i);
    }
    if (!app->state().reading.ts) state.SkipWithError("the request layer gave no answer");
}
BENCHMARK(BM_PollWork);

#if GLUCOLAMP_BENCH_LOOPBACK
// One request of the current reading through ServiceClient: the real curl, HTTPS on loopback against the
// sample service, the real interface list.
void BM_NetRequestLoopback(benchmark::State& state) {
    test::SampleService service;
    bench::LoopbackNet loopback(service, "bench-token");
    for (auto _ : state) {
        const auto result = loopback.net.request("/api/v1/current");
        if (!result || result->status != 200) state.SkipWithError("the sample service gave no answer");
    }
}
BENCHMARK(BM_NetRequestLoopback)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif

// Keeps each benchmark's real time per iteration (the median when repeated) for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (single || median))
                seconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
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
        std::printf(
            "one ServiceClient::request on loopback costs %.0f poll cycles' own work (%.1f ms against %.1f us)\n",
            s.at("BM_NetRequestLoopback") / s.at("BM_PollWork"), s.at("BM_NetRequestLoopback") * 1e3,
            s.at("BM_PollWork") * 1e6);
    benchmark::Shutdown();
}
