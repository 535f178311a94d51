/*
 * Takes an exclusive flock in the constructor, waiting there while another process holds it, and
 * gives it up by closing the file.
 */
#include "KeyringTokenLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace glucolamp::test {

KeyringTokenLock::KeyringTokenLock() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = std::string(runtime && *runtime ? runtime : "/tmp") + "/glucolamp-token-item.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // A signal can interrupt the wait; only that is tried again.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

KeyringTokenLock::~KeyringTokenLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace glucolamp::test
