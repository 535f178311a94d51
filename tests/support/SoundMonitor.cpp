/*
 * Runs pactl and parec as children, with a reader thread on the output of each. The threads update
 * the stream count, the recording flag and the time of the first sound under one mutex, and signal
 * the condition variable that the constructor and waitForSound() wait on. Shutdown runs from the
 * children to the threads, because a reader ends when its pipe does.
 */
#include "SoundMonitor.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "linux/Spawn.h"

namespace glucolamp::test {
namespace {

// The null sink's silence is exact zeros; anything louder than this is sound.
constexpr int kSilence = 64;

// Returns the child's pid and hands the caller the read end to close; on failure returns -1 and
// leaves readEnd untouched.
pid_t startWithOutput(std::vector<std::string> args, int& readEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    Spawn::Request request;
    request.args = std::move(args);
    request.searchPath = true;
    request.input = Spawn::kNull;
    request.output = fds[1];
    request.error = Spawn::kNull;
    const auto pid = Spawn::start(request);
    ::close(fds[1]);
    if (!pid) {
        ::close(fds[0]);
        return -1;
    }
    readEnd = fds[0];
    return *pid;
}

}  // namespace

SoundMonitor::SoundMonitor() {
    int watchFd = -1;
    subscriber_ = startWithOutput({"pactl", "subscribe"}, watchFd);
    if (subscriber_ > 0) watchReader_ = std::thread([this, watchFd] { watch(watchFd); });
    int recordFd = -1;
    // 8 kHz mono is enough to tell sound from silence; a short latency keeps the timing close.
    recorder_ = startWithOutput({"parec", "--raw", "--format=s16le", "--channels=1", "--rate=8000", "--latency-msec=10",
                                 "--device=@DEFAULT_MONITOR@"},
                                recordFd);
    if (recorder_ > 0) recordReader_ = std::thread([this, recordFd] { record(recordFd); });
    // Both are running once the recording delivers its first samples and pactl has printed its
    // subscription (it prints nothing until an event: its connection is checked by pactl info).
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return recording_; });
    ready_ = recording_ && subscriber_ > 0 && std::system("pactl info >/dev/null 2>&1") == 0;
}

SoundMonitor::~SoundMonitor() {
    // The children must end before the joins: their exit closes the write ends, which lets the
    // blocked reads return 0. Joining first would wait on threads that are still reading.
    for (pid_t pid : {recorder_, subscriber_})
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            Spawn::waitFor(pid);
        }
    if (recordReader_.joinable()) recordReader_.join();
    if (watchReader_.joinable()) watchReader_.join();
}

std::optional<SoundMonitor::Clock::time_point> SoundMonitor::waitForSound(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return firstSound_.has_value(); });
    return firstSound_;
}

int SoundMonitor::streams() {
    std::lock_guard lock(mutex_);
    return streams_;
}

void SoundMonitor::record(int fd) {
    std::int16_t samples[512];
    for (;;) {
        const ssize_t n = ::read(fd, samples, sizeof samples);
        if (n <= 0) break;
        // Taken before the lock, so that waiting for the mutex does not make the sound look later
        // than it was.
        const auto now = Clock::now();
        bool loud = false;
        // n counts bytes and a sample has two, so a full read of 1024 bytes is 512 samples.
        for (ssize_t i = 0; i < n / 2; ++i) loud = loud || std::abs(samples[i]) > kSilence;
        std::lock_guard lock(mutex_);
        // Set by silent blocks too: it means samples are flowing, which is what the constructor
        // waits for.
        recording_ = true;
        if (loud && !firstSound_) firstSound_ = now;
        changed_.notify_all();
    }
    ::close(fd);
}

void SoundMonitor::watch(int fd) {
    std::string pending;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        // A read can stop in the middle of a line, so the rest stays in pending for the next one.
        // The erase is in the loop header so that the continue below also removes its line.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            if (!pending.substr(0, end).starts_with("Event 'new' on sink-input")) continue;
            std::lock_guard lock(mutex_);
            ++streams_;
            changed_.notify_all();
        }
    }
    ::close(fd);
}

}  // namespace glucolamp::test
