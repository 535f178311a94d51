// What ServiceClient adds to one request: a ServiceClient::request of the current reading over loopback HTTPS
// against a bare curl run of the same request (token on its command line, output discarded).
// Prints the ratio of the two medians.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <iostream>
#include <map>

#include "LoopbackNet.h"
#include "linux/Spawn.h"

namespace {

using namespace glucolamp;

constexpr const char* kToken = "bench-token";
test::SampleService* gService = nullptr;
ServiceClient* gNet = nullptr;

void NetRequest(benchmark::State& state) {
    for (auto _ : state) {
        auto result = gNet->request("/api/v1/current");
        if (!result || result->status != 200) state.SkipWithError("no answer");
    }
}

void BareCurl(benchmark::State& state) {
    const std::string header = std::string("Authorization: Bearer ") + kToken;
    const std::string address = gService->url() + "/api/v1/current";
    Spawn::Request curl;
    curl.args = {CurlOptions::kSystemCurl, "-s", "-m", "15", "-o", "/dev/null", "-H", header, address};
    for (auto _ : state) {
        const auto pid = Spawn::start(curl);
        if (!pid) {
            state.SkipWithError("no curl");
            break;
        }
        const int status = Spawn::waitFor(*pid);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    }
}

BENCHMARK(NetRequest)->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareCurl)->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps the median of each benchmark to print their ratio at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    test::SampleService service;
    gService = &service;
    bench::LoopbackNet loopback(service, kToken);
    gNet = &loopback.net;

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.medians.count("NetRequest") && reporter.medians.count("BareCurl"))
        std::cout << "ServiceClient::request / bare curl, ratio of medians: "
                  << reporter.medians["NetRequest"] / reporter.medians["BareCurl"] << "\n";
    return 0;
}
