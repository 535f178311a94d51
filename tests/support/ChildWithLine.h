#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace glucolamp::test {

// A helper process that announces itself with one line on standard output (an address,
// "ready"): started with Spawn, stopped with SIGTERM and reaped on destruction.
class ChildWithLine {
public:
    // args[0] is the absolute path of the program.
    explicit ChildWithLine(std::vector<std::string> args, std::chrono::milliseconds limit = std::chrono::seconds(10));
    ~ChildWithLine();
    ChildWithLine(const ChildWithLine&) = delete;
    ChildWithLine& operator=(const ChildWithLine&) = delete;

    // The first line it printed within the limit, without the line feed; empty if none.
    const std::string& firstLine() const { return firstLine_; }

private:
    pid_t pid_ = -1;
    std::string firstLine_;
};

}  // namespace glucolamp::test
