#include "linux/XdgBrowser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace glucolamp {
namespace {

// Puts a stand-in xdg-open first on PATH; it writes its arguments, each ended by a NUL, into a
// FIFO, so the test reads what it got without polling.
class XdgBrowserTest : public ::testing::Test {
protected:
    XdgBrowserTest() {
        fifo = temp.path() / "args";
        ::mkfifo(fifo.c_str(), 0600);
        const auto script = temp.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << fifo.string() << "'\n";
        ::chmod(script.c_str(), 0700);
        path.set(temp.path().string() + ":" + path.saved().value_or(""));
    }

    // The arguments of the next run of xdg-open.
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

}  // namespace
}  // namespace glucolamp
