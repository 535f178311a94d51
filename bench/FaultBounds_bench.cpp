// How long the main thread waits when a part around it fails: a keyring that does not answer,
// a notification server that does not answer, the largest and the most deeply nested answer the
// service can send. Run inside tools/session.sh (a private keyring and bus).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "linux/DesktopNotifier.h"
#include "linux/SecretServiceStore.h"
#include "net/ServiceClient.h"
#include "reading/Reading.h"
#include "support/HungBusPeer.h"
#include "support/PrivateBus.h"
#include "support/RecordingSoundPlayer.h"

namespace glucolamp {
namespace {

// One read of the token from a keyring whose bus name is owned by a process that never reads.
void BM_TokenReadFromAHungKeyring(benchmark::State& state) {
    if (!std::getenv("GLUCOLAMP_IN_SESSION")) {
        state.SkipWithError("run inside tools/session.sh");
        return;
    }
    const std::string name = "org.glucolamp.bench.Keyring" + std::to_string(::getpid());
    test::HungBusPeer hung(name);
    ::setenv("SECRET_SERVICE_BUS_NAME", name.c_str(), 1);
    {
        SecretServiceStore store;
        for (auto _ : state) benchmark::DoNotOptimize(store.lookup("org.glucolamp.Glucolamp", "token").bytes);
    }
    ::unsetenv("SECRET_SERVICE_BUS_NAME");
}
BENCHMARK(BM_TokenReadFromAHungKeyring)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One post to a notification server that owns its name and never reads.
void BM_PostToAHungNotificationServer(benchmark::State& state) {
    test::PrivateBus bus;
    test::HungBusPeer hung("org.freedesktop.Notifications", bus.address());
    test::RecordingSoundPlayer sounds;
    DesktopNotifier notifier(sounds, bus.address());
    for (auto _ : state) notifier.post(Notification{"Glucolamp", "Сахар низкий", Urgency::Normal});
}
BENCHMARK(BM_PostToAHungNotificationServer)->Iterations(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Parsing and converting the largest answer read, on the main thread in the poll.
void BM_ReadingFromTheLargestAnswer(benchmark::State& state) {
    std::string body = R"({"value":5.4,"status":"норма","ts":1800000000,"pad":")";
    body += std::string(ServiceClient::kMaxBodyBytes - body.size() - 2, 'x') + "\"}";
    for (auto _ : state) benchmark::DoNotOptimize(readingFromBody(body));
}
BENCHMARK(BM_ReadingFromTheLargestAnswer)->Unit(benchmark::kMillisecond);

// The same for an answer with a member nested 100 000 levels deep.
void BM_ReadingFromADeeplyNestedAnswer(benchmark::State& state) {
    const std::string body = R"({"value":5.4,"deep":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    for (auto _ : state) benchmark::DoNotOptimize(readingFromBody(body));
}
BENCHMARK(BM_ReadingFromADeeplyNestedAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glucolamp

BENCHMARK_MAIN();
