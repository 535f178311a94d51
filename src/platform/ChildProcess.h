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
    // Whether only a program that exits with status 0 gives its output: one that ends with
    // another status or by a signal then gives nothing, whatever it wrote.
    bool onlyOnSuccess = false;
};

// Runs a program to its end and returns everything it wrote to standard output; nothing when
// the program could not be started, when it wrote more than the run's output limit (it is then
// stopped without being read further), or when the run asks for success and the program failed.
// Standard error goes to the null device.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual std::optional<std::string> run(const ChildRun& run) = 0;
};

}  // namespace glucolamp
