#pragma once

namespace glucolamp::test {

// Held for the whole of a test that touches the application's own token item in the session's
// keyring: ctest runs tests in parallel processes, and they all share that one item. An
// exclusive lock on a file of the session ($XDG_RUNTIME_DIR, else /tmp), released on
// destruction (or when the process ends).
class KeyringTokenLock {
public:
    KeyringTokenLock();
    ~KeyringTokenLock();
    KeyringTokenLock(const KeyringTokenLock&) = delete;
    KeyringTokenLock& operator=(const KeyringTokenLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace glucolamp::test
