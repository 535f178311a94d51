#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace glucolamp {

struct ChildRun {
    std::string executable;         // an absolute path; no shell, no PATH search
    std::vector<std::string> args;  // without the program name
    std::string input;              // written in full to standard input, which is then closed
    std::size_t outputLimit = 0;    // more output than this stops the child; 0: no limit
};

// Runs a program to its end and returns everything it wrote to standard output; nothing when
// the program could not be started, or when it wrote more than the run's output limit (it is
// then stopped without being read further). Standard error goes to the null device.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual std::optional<std::string> run(const ChildRun& run) = 0;
};

}  // namespace glucolamp
