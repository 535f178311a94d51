#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace glucolamp::test {

// Listens to the session's PulseAudio server (tests/support/with_sound_server.sh starts one with
// a null sink): records the sink's monitor with parec and counts the playback streams that
// clients open, through `pactl subscribe`.
class SoundMonitor {
public:
    using Clock = std::chrono::steady_clock;
    SoundMonitor();
    ~SoundMonitor();
    SoundMonitor(const SoundMonitor&) = delete;
    SoundMonitor& operator=(const SoundMonitor&) = delete;

    // Whether both helpers run and the recording has begun.
    bool ready() const { return ready_; }
    // When the first sample that is not silence arrived, once one has (or nothing when the limit
    // passed first).
    std::optional<Clock::time_point> waitForSound(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // How many playback streams have been opened so far.
    int streams();

private:
    void record(int fd);
    void watch(int fd);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> firstSound_;
    int streams_ = 0;
    bool recording_ = false;
    bool watching_ = false;
    bool ready_ = false;
    pid_t recorder_ = -1;
    pid_t subscriber_ = -1;
    std::thread recordReader_;
    std::thread watchReader_;
};

}  // namespace glucolamp::test
