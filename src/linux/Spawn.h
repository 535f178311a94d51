#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace glucolamp::Spawn {

// Where one of the child's standard streams goes, when not to a descriptor of ours.
constexpr int kNull = -1;     // /dev/null
constexpr int kInherit = -2;  // the same as ours

struct Request {
    std::vector<std::string> args;  // args[0]: the program, an absolute path unless searchPath
    bool searchPath = false;        // find args[0] on PATH
    int input = kInherit;
    int output = kInherit;
    int error = kInherit;
    std::optional<std::vector<std::string>> environment = {};  // NAME=value each; ours when unset
    bool newSession = false;  // the child leads a session of its own (outlives our terminal)
};

// Starts a program directly, without a shell. The child starts with the default action for
// every signal and an empty signal mask whatever the caller ignores or blocks, and holds no
// descriptor of ours but its standard three (everything else is closed at spawn, whoever
// opened it). The child's id, or nothing with errno set.
std::optional<pid_t> start(const Request& request);

// Waits for the child to end, through interruptions; its wait status, or -1 when it could not
// be waited for.
int waitFor(pid_t child);

}  // namespace glucolamp::Spawn
