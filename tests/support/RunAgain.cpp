/*
 * Re-executes the test binary under a launcher, filtered to the test that is running, and turns
 * the child's exit status into a bool. The marker variable tells the two runs apart: the first
 * finds it unset and spawns, the second finds it at 1 and carries on with the test's body.
 */
#include "RunAgain.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "linux/Spawn.h"

extern char** environ;

namespace glucolamp::test {

bool runThisTestAgain(const std::vector<std::string>& launcher, const std::string& marker) {
    Spawn::Request request;
    request.environment = std::vector<std::string>{marker + "=1"};
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("GLUCOLAMP_IN_SESSION=", 0) != 0) request.environment->push_back(*v);

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    request.args = launcher;
    // Resolved here, because /proc/self/exe read inside the launcher would name the launcher's own
    // program.
    request.args.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    request.args.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name());
    request.searchPath = true;

    const auto child = Spawn::start(request);
    if (!child) return false;
    const int status = Spawn::waitFor(*child);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool isRunAgain(const std::string& marker) {
    const char* value = std::getenv(marker.c_str());
    return value && std::string(value) == "1";
}

bool inASessionOfItsOwn(const std::string& marker) {
    // Without this check the second run would start a third.
    if (isRunAgain(marker)) return true;
    EXPECT_TRUE(runThisTestAgain({"bash", GLUCOLAMP_SOURCE_DIR "/tools/session.sh"}, marker))
        << "the run in a session of its own failed";
    return false;
}

}  // namespace glucolamp::test
