#pragma once

#include <string>
#include <vector>

namespace glucolamp::test {

// For a test that must change something its process shares (lock the session's keyring, mount
// a file system): it runs itself again in a process of its own, started through `launcher`
// (say tools/session.sh, or unshare -m), with the variable `marker` set to 1 and
// GLUCOLAMP_IN_SESSION left out (so that a session launcher starts a new session). True when
// that run passed.
bool runThisTestAgain(const std::vector<std::string>& launcher, const std::string& marker);

// Whether this process is such a run.
bool isRunAgain(const std::string& marker);

// For a test that stops or locks the session's keyring, which every test sharing it would feel:
// true in its second run, in a session of its own (tools/session.sh); in the first, runs that
// one, reports a failure of it, and returns false.
bool inASessionOfItsOwn(const std::string& marker);

}  // namespace glucolamp::test
