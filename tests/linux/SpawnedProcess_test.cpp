#include "linux/SpawnedProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

namespace glucolamp {
namespace {

int entriesOf(const char* folder) {
    int count = 0;
    DIR* dir = opendir(folder);
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
        if (entry->d_name[0] != '.') ++count;
    if (dir) closedir(dir);
    return count;
}

bool noChildLeft() {
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(SpawnedProcess, InputAndOutputFlowAtTheSameTime) {
    // Far beyond a pipe's buffer both ways: written first and read after, it would deadlock.
    std::string input(4 << 20, 'x');
    for (std::size_t i = 0; i < input.size(); i += 997) input[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(SpawnedProcess().run({"/bin/cat", {}, input}), input);
}

TEST(SpawnedProcess, ChildHoldsOnlyItsStandardThree) {
    // A descriptor opened elsewhere in the process without close-on-exec.
    const int stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    // ls lists its own descriptors: the standard three and the folder it reads (3).
    EXPECT_EQ(SpawnedProcess().run({"/bin/ls", {"/proc/self/fd"}, ""}), "0\n1\n2\n3\n");
    close(stray);
}

TEST(SpawnedProcess, StandardErrorGoesToTheNullDevice) {
    EXPECT_EQ(SpawnedProcess().run({"/bin/sh", {"-c", "echo noise >&2; readlink /proc/self/fd/2"}, ""}), "/dev/null\n");
}

TEST(SpawnedProcess, ChildStartsWithDefaultSignals) {
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);

    const auto status = SpawnedProcess().run({"/bin/grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"}, ""});
    ASSERT_TRUE(status);
    unsigned long long blockedMask = 1, ignoredMask = 1;
    ASSERT_EQ(std::sscanf(status->c_str(), "SigBlk: %llx SigIgn: %llx", &blockedMask, &ignoredMask), 2) << *status;
    EXPECT_EQ(blockedMask, 0u);
    // glibc's own two signals (32 and 33) stay ignored until the new program's C library
    // takes them over; every other one is back to its default.
    EXPECT_EQ(ignoredMask & ~0x180000000ull, 0u);

    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGPIPE, &old, nullptr);
}

TEST(SpawnedProcess, ChildThatIgnoresItsInputCostsNoSignal) {
    signal(SIGPIPE, SIG_DFL);
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);

    EXPECT_EQ(SpawnedProcess().run({"/bin/sh", {"-c", "exec 0<&-; echo done"}, std::string(8 << 20, 'x')}), "done\n");
    EXPECT_EQ(SpawnedProcess().run({"/bin/true", {}, std::string(8 << 20, 'x')}), "");

    sigset_t after, pending;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    sigpending(&pending);
    EXPECT_EQ(sigismember(&after, SIGPIPE), sigismember(&before, SIGPIPE)) << "the mask is given back";
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no SIGPIPE left waiting";
    EXPECT_TRUE(noChildLeft());
}

TEST(SpawnedProcess, OutputPastTheLimitStopsTheChildAndGivesNothing) {
    SpawnedProcess processes;
    EXPECT_EQ(processes.run({"/bin/sh", {"-c", "printf 12345"}, "", 5}), "12345");
    EXPECT_EQ(processes.run({"/bin/sh", {"-c", "printf 123456"}, "", 5}), std::nullopt);
    // A child that would write for ever: without the limit the run never ends.
    EXPECT_EQ(processes.run({"/usr/bin/yes", {}, "", 1 << 20}), std::nullopt);
    EXPECT_TRUE(noChildLeft());
}

// A run that asks for success takes only a program that exits with 0: what a failed one wrote
// (curl's part of a body and its status line, say) is not its whole output.
TEST(SpawnedProcess, FailedProgramGivesNothingWhenSuccessIsAsked) {
    SpawnedProcess processes;
    const struct {
        const char* script;
        std::optional<std::string> asked, notAsked;
    } cases[] = {
        {"printf 'part\n200'; exit 0", "part\n200", "part\n200"},
        {"printf 'part\n200'; exit 18", std::nullopt, "part\n200"},
        {"printf 'part\n200'; exit 1", std::nullopt, "part\n200"},
        {"printf 'part\n200'; kill -TERM $$", std::nullopt, "part\n200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(processes.run({"/bin/sh", {"-c", c.script}, "", 0, true}), c.asked);
        EXPECT_EQ(processes.run({"/bin/sh", {"-c", c.script}, "", 0, false}), c.notAsked);
    }
    EXPECT_TRUE(noChildLeft());
}

// Cancelling from another thread kills the child at once and the run gives nothing, whatever
// the child wrote; a run cancelled before it starts starts nothing.
TEST(SpawnedProcess, CancellingStopsTheRunAndItsChild) {
    SpawnedProcess processes;
    const std::string marker = ::testing::TempDir() + "glucolamp-cancel-" + std::to_string(getpid());
    std::remove(marker.c_str());
    ChildRun run{"/bin/sh", {"-c", "printf part; : > \"$0\"; exec sleep 600", marker}, ""};

    Cancellable before;
    before.cancel();
    run.cancel = &before;
    EXPECT_EQ(processes.run(run), std::nullopt);
    EXPECT_FALSE(std::ifstream(marker).good()) << "the program started";

    Cancellable during;
    run.cancel = &during;
    auto result = std::async(std::launch::async, [&] { return processes.run(run); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::ifstream(marker).good() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    during.cancel();
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        processes.stopAll();
        FAIL() << "the cancelled child still runs";
    }
    EXPECT_EQ(result.get(), std::nullopt);
    EXPECT_TRUE(noChildLeft());
    std::remove(marker.c_str());
}

TEST(SpawnedProcess, ProgramThatCannotStartGivesNothing) {
    for (const char* program : {"/nonexistent/program", "/etc/hostname", "/tmp", "relative/program"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(SpawnedProcess().run({program, {}, "input"}), std::nullopt);
    }
    EXPECT_TRUE(noChildLeft());
}

TEST(SpawnedProcess, ManyRunsLeaveNoDescriptorThreadOrChild) {
    SpawnedProcess processes;
    const int descriptors = entriesOf("/proc/self/fd");
    const int threads = entriesOf("/proc/self/task");
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(processes.run({"/bin/true", {}, "x"}), "");
    EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
    EXPECT_EQ(entriesOf("/proc/self/task"), threads);
    EXPECT_TRUE(noChildLeft());
}

TEST(SpawnedProcess, ArgumentsReachTheProgramUnchanged) {
    const std::vector<std::string> args = {"", "two words", "$HOME", "*", "a\nb", "-n"};
    std::string expected;
    for (const auto& arg : args) expected += "[" + arg + "]";
    std::vector<std::string> shellArgs = {"-c", "for a; do printf '[%s]' \"$a\"; done", "sh"};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    EXPECT_EQ(SpawnedProcess().run({"/bin/sh", shellArgs, ""}), expected);
}

}  // namespace
}  // namespace glucolamp
