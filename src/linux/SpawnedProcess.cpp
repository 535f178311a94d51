#include "linux/SpawnedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/Spawn.h"

namespace glucolamp {
namespace {

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Descriptor() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Descriptor read, write;
};

// Moves a descriptor above the standard three: when the caller runs with one of them closed,
// a pipe end could land on 0, 1 or 2 and be overwritten by the child's own redirections.
bool keepAboveStandard(Descriptor& fd) {
    if (fd.get() > 2) return true;
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return false;
    fd.reset(moved);
    return true;
}

// Close-on-exec from the start, so a child spawned by another thread meanwhile cannot inherit
// either end.
std::optional<Pipe> makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    Pipe pipe{Descriptor(fds[0]), Descriptor(fds[1])};
    if (!keepAboveStandard(pipe.read) || !keepAboveStandard(pipe.write)) return std::nullopt;
    return pipe;
}

bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The child, until reaped: killed and reaped when the parent gives up on it early.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        Spawn::waitFor(pid_);
    }
    // The wait status (as waitpid gives it), -1 when it could not be had.
    int wait() {
        const int status = Spawn::waitFor(pid_);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

std::optional<pid_t> spawn(const ChildRun& run, int input, int output) {
    Spawn::Request request;
    request.args.push_back(run.executable);
    request.args.insert(request.args.end(), run.args.begin(), run.args.end());
    request.input = input;
    request.output = output;
    request.error = Spawn::kNull;
    return Spawn::start(request);
}

// SIGPIPE is blocked for this thread while it writes to a child that may already have gone;
// one raised by such a write is consumed before the old mask returns, unless one was pending
// already (then it was not ours to take).
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipeSet_);
        sigaddset(&pipeSet_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet_, &old_);
    }
    ~SigpipeBlock() {
        if (raised_ && !wasPending_) {
            const timespec zero{0, 0};
            while (sigtimedwait(&pipeSet_, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    void noteBrokenPipe() { raised_ = true; }

private:
    sigset_t pipeSet_, old_;
    bool wasPending_ = false;
    bool raised_ = false;
};

// Writes the input and reads the output at the same time, so a child that writes before it
// has read everything cannot deadlock against us. False on an unexpected I/O error, or once
// the output passes the limit (0: none).
bool exchange(Descriptor& input, Descriptor& output, const std::string& data, std::size_t limit, std::string& out) {
    SigpipeBlock sigpipe;
    std::size_t written = 0;
    if (data.empty()) input.reset();
    char buffer[16384];
    while (output) {
        pollfd fds[2] = {{output.get(), POLLIN, 0}, {input.get(), POLLOUT, 0}};
        const nfds_t count = input ? 2 : 1;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (input && fds[1].revents != 0) {
            const ssize_t n = ::write(input.get(), data.data() + written, data.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 && errno == EPIPE) sigpipe.noteBrokenPipe();
            // The child stopped reading (it exited or closed its input): the rest is dropped.
            const bool gone = n < 0 && errno != EAGAIN && errno != EINTR;
            if (gone || written == data.size()) input.reset();
        }
        if (fds[0].revents != 0) {
            const ssize_t n = ::read(output.get(), buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<std::size_t>(n));
                if (limit != 0 && out.size() > limit) return false;
            } else if (n == 0) {
                output.reset();
            } else if (errno != EAGAIN && errno != EINTR) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void SpawnedProcess::stopAll() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Each is still unreaped (its run untracks it first), so the ID is still its own.
    for (pid_t pid : running_) ::kill(pid, SIGKILL);
}

bool SpawnedProcess::track(pid_t pid) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    running_.insert(pid);
    return true;
}

void SpawnedProcess::untrack(pid_t pid) {
    std::lock_guard lock(mutex_);
    running_.erase(pid);
}

std::optional<std::string> SpawnedProcess::run(const ChildRun& run) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return std::nullopt;
    }
    if (run.cancel && run.cancel->cancelled()) return std::nullopt;
    auto input = makePipe();
    auto output = makePipe();
    if (!input || !output) return std::nullopt;
    const auto pid = spawn(run, input->read.get(), output->write.get());
    if (!pid) return std::nullopt;
    Child child(*pid);
    // While this lives, stopAll() and the run's cancel can kill the child. It lets go of both
    // before the child is reaped (released below, or destroyed before `child` whichever way this
    // run ends), so a kill never reaches a reused ID.
    struct Killable {
        SpawnedProcess& self;
        pid_t pid;
        bool tracked = false;
        Cancellable* cancel = nullptr;
        void release() {
            if (tracked) self.untrack(pid);
            tracked = false;
            if (cancel) cancel->detach();
            cancel = nullptr;
        }
        ~Killable() { release(); }
    } killable{*this, *pid};
    killable.tracked = track(*pid);
    if (!killable.tracked) return std::nullopt;  // stopping began while it was spawned
    if (run.cancel) {
        if (!run.cancel->attach([pid = *pid] { ::kill(pid, SIGKILL); })) return std::nullopt;
        killable.cancel = run.cancel;
    }
    // Only the child holds these ends now, so end of file and a broken pipe come when it exits.
    input->read.reset();
    output->write.reset();
    if (!setNonBlocking(input->write.get()) || !setNonBlocking(output->read.get())) return std::nullopt;

    std::string out;
    // Giving up early leaves the child to Child's destructor, which kills and reaps it.
    if (!exchange(input->write, output->read, run.input, run.outputLimit, out)) return std::nullopt;
    killable.release();
    const int status = child.wait();
    if (run.cancel && run.cancel->cancelled()) return std::nullopt;  // cut short: not a whole output
    if (run.onlyOnSuccess && (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (stopping_) return std::nullopt;  // stopped midway: what it wrote is not a whole answer
    return out;
}

}  // namespace glucolamp
