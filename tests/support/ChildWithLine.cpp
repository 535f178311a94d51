/*
 * Starts a program with its output on a pipe and waits for the first full line, giving up at the
 * time limit, at end of output or on an error.
 */
#include "ChildWithLine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "linux/Spawn.h"

namespace glucolamp::test {
namespace {

std::string readFirstLine(int fd, std::chrono::milliseconds limit) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (text.find('\n') == std::string::npos) {
        // The limit covers the whole line, so each round waits only for what is left of it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end_of_line = text.find('\n');
    return end_of_line == std::string::npos ? std::string() : text.substr(0, end_of_line);
}

}  // namespace

ChildWithLine::ChildWithLine(std::vector<std::string> args, std::chrono::milliseconds limit) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    Spawn::Request request;
    request.args = std::move(args);
    request.output = out[1];
    // The write end is closed here right after the start, so that the child's exit ends the read
    // instead of using up the limit.
    pid_ = Spawn::start(request).value_or(-1);
    ::close(out[1]);
    if (pid_ > 0) firstLine_ = readFirstLine(out[0], limit);
    ::close(out[0]);
}

ChildWithLine::~ChildWithLine() {
    // A failed start leaves -1, which kill() would take as every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    Spawn::waitFor(pid_);
}

}  // namespace glucolamp::test
