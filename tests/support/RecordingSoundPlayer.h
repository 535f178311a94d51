#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/Desktop.h"

namespace glucolamp::test {

// Records the sounds it is asked to play, from any thread (a notifier's worker).
class RecordingSoundPlayer : public SoundPlayer {
public:
    void play(AlertSound sound) override {
        std::lock_guard lock(mutex_);
        played_.push_back(sound);
        changed_.notify_all();
    }
    std::vector<AlertSound> played() {
        std::lock_guard lock(mutex_);
        return played_;
    }
    // What was played once at least `count` sounds were, or when the limit passed.
    std::vector<AlertSound> waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return played_.size() >= count; });
        return played_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AlertSound> played_;
};

}  // namespace glucolamp::test
