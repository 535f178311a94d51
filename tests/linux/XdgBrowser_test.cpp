#include "linux/XdgBrowser.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace glucolamp {
namespace {

// Puts a stand-in xdg-open first on PATH; it writes its arguments (or what `report` names),
// each ended by a NUL, into a FIFO, so the test reads what it got without polling.
class XdgBrowserTest : public ::testing::Test {
protected:
    XdgBrowserTest() {
        fifo = temp.path() / "args";
        ::mkfifo(fifo.c_str(), 0600);
        standIn("\"$@\"");
        path.set(temp.path().string() + ":" + path.saved().value_or(""));
    }

    // The stand-in's script: shell lines, then the words it reports.
    void standIn(const std::string& report, const std::string& lines = "") {
        const auto script = temp.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                              << lines << "printf '%s\\0' " << report << " > '" << fifo.string() << "'\n";
        ::chmod(script.c_str(), 0700);
    }

    // What the next run of xdg-open reports.
    std::vector<std::string> nextArguments() {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        std::vector<std::string> args;
        for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(bytes.substr(start, end - start));
        return args;
    }

    test::TempFolder temp;
    std::filesystem::path fifo;
    test::ScopedEnv path{"PATH"};
    XdgBrowser browser;
};

TEST_F(XdgBrowserTest, TheAddressIsOneArgumentAndNoShellSeesIt) {
    const std::string address = "https://x.org/?a=1&b='2' $(touch pwned); `id` | cat\n";
    browser.open(address);
    EXPECT_EQ(nextArguments(), std::vector<std::string>{address});
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(XdgBrowserTest, AnAddressThatLooksLikeAnOptionIsRefused) {
    browser.open("--help");
    browser.open("");
    browser.open("https://cabinet.glucolamp.org");
    // The refused ones never started: the first run seen is the good one.
    EXPECT_EQ(nextArguments(), std::vector<std::string>{"https://cabinet.glucolamp.org"});
}

// The application blocks and ignores signals of its own; the browser starts without them, and
// in a session of its own, so that closing the application's terminal does not close it.
TEST_F(XdgBrowserTest, TheChildLeadsASessionOfItsOwnWithNoSignalBlockedOrIgnored) {
    standIn("\"$$\" \"$session\" \"$blocked\" \"$ignored\"",
            "read -r _ _ _ _ _ session _ < /proc/$$/stat\n"
            "blocked=$(sed -n 's/^SigBlk:\\t//p' /proc/$$/status)\n"
            "ignored=$(sed -n 's/^SigIgn:\\t//p' /proc/$$/status)\n");
    sigset_t usr1, before;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &before), 0);
    const auto previous = ::signal(SIGUSR2, SIG_IGN);
    browser.open("https://cabinet.glucolamp.org");
    ::signal(SIGUSR2, previous);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    const auto report = nextArguments();
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[1], report[0]) << "the session's leader";
    EXPECT_EQ(report[2], "0000000000000000") << "blocked";
    // glibc's own two signals (32 and 33) stay ignored until the new program's C library takes
    // them over; every other one is back to its default.
    EXPECT_EQ(std::stoull(report[3], nullptr, 16) & ~0x180000000ull, 0u) << "ignored: " << report[3];
}

// Once it has ended the main loop reaps it: no zombie stays behind while the application runs.
TEST_F(XdgBrowserTest, TheEndedChildIsReapedByTheMainLoop) {
    standIn("\"$$\"");
    browser.open("https://cabinet.glucolamp.org");
    const std::string stat = "/proc/" + nextArguments().at(0) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::filesystem::exists(stat) && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    EXPECT_FALSE(std::filesystem::exists(stat)) << "still in the process table";
}

}  // namespace
}  // namespace glucolamp
