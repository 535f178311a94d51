// curl itself failing, through the whole path: missing, killed while the service holds its
// answer back, or writing what no curl writes. Every request then ends as one that reached no
// service; nothing hangs, no child is left behind and the token stays.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "faults/ServicePaths.h"
#include "support/FileContent.h"
#include "support/TempFolder.h"

namespace glucolamp {
namespace {

using test::ExchangeResult;
using test::PathResults;

using test::fileContent;

// The children of this process with this name (any name when empty), finished but not reaped
// ones included.
std::vector<pid_t> children(const std::string& name = {}) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    while (const dirent* entry = proc ? readdir(proc) : nullptr) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = fileContent("/proc/" + pid + "/stat");
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string comm = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && (name.empty() || comm == name)) found.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    if (proc) closedir(proc);
    return found;
}

// While it lives, every curl child of this process is killed as soon as it appears.
class CurlKiller {
public:
    CurlKiller()
        : thread_([this] {
              while (!stop_) {
                  for (pid_t pid : children("curl")) kill(pid, SIGKILL);
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // watching another process
              }
          }) {}
    ~CurlKiller() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The App runs a program in a temporary folder as its curl: until a case puts another in its
// place, one that hands everything to the real curl.
class CurlFaults : public test::ServicePaths {
public:
    CurlFaults() { curlIs(std::string("exec ") + CurlOptions::kSystemCurl + " \"$@\""); }
    CurlOptions curlOptions() override { return CurlOptions{.executable = curlPath()}; }
    std::string curlPath() const { return (folder.path() / "curl").string(); }

    // A program in curl's place: a shell script with this body.
    void curlIs(const std::string& script) {
        const std::string path = curlPath();
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        ::chmod(path.c_str(), 0755);
    }
    test::TempFolder folder;
};

struct CurlCase {
    const char* name;
    // Sets the fault up; what it returns keeps it going while the requests run.
    std::function<std::shared_ptr<void>(CurlFaults&)> arrange;
    friend void PrintTo(const CurlCase& c, std::ostream* os) { *os << c.name; }
};

class EachCurlFault : public CurlFaults, public ::testing::WithParamInterface<CurlCase> {};

TEST_P(EachCurlFault, EndsAsNoConnectionWithNothingLeftBehind) {
    const auto fault = GetParam().arrange(*this);
    EXPECT_EQ(eachPath(std::nullopt),
              (PathResults{ExchangeResult::NoAnswer, ExchangeResult::NoAnswer, ExchangeResult::NoAnswer}));
    // The sample service is the one child that stays.
    EXPECT_EQ(children().size(), 1u) << "every child is reaped";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EachCurlFault,
    ::testing::Values(CurlCase{"Missing",
                               [](CurlFaults& f) {
                                   std::filesystem::remove(f.curlPath());
                                   return nullptr;
                               }},
                      CurlCase{"WritesNoStatusLine",
                               [](CurlFaults& f) {
                                   f.curlIs(R"(printf '\377\376{"value":5.4}')");
                                   return nullptr;
                               }},
                      CurlCase{"WritesAStatusThatIsNoNumber",
                               [](CurlFaults& f) {
                                   f.curlIs(R"(printf '{"token":"t-new"}\n2OO')");
                                   return nullptr;
                               }},
                      // Read to its end, a curl that never stops writing was never let go.
                      CurlCase{"NeverStopsWriting",
                               [](CurlFaults& f) {
                                   f.curlIs("exec /usr/bin/yes");
                                   return nullptr;
                               }},
                      // The service holds every answer back; each curl is killed meanwhile.
                      CurlCase{"KilledMidRequest",
                               [](CurlFaults& f) -> std::shared_ptr<void> {
                                   for (const char* path : {"/api/v1/current", "/api/v1/history", "/api/v1/auth/login"})
                                       f.service.script(path, {{200, test::ServicePaths::usableBody(), 10000}});
                                   return std::make_shared<CurlKiller>();
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp
