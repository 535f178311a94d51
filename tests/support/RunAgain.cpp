#include "RunAgain.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace glucolamp::test {

bool runThisTestAgain(const std::vector<std::string>& launcher, const std::string& marker) {
    std::vector<std::string> variables = {marker + "=1"};
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("GLUCOLAMP_IN_SESSION=", 0) != 0) variables.push_back(*v);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> args = launcher;
    args.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    args.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool isRunAgain(const std::string& marker) {
    const char* value = std::getenv(marker.c_str());
    return value && std::string(value) == "1";
}

}  // namespace glucolamp::test
