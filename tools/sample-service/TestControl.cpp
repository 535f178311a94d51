/*
 * Holds the queues of scripted answers and the list of seen requests under one mutex, and lets
 * waiting handlers be woken at shutdown. stop() is final: reset() empties the data but leaves the
 * stopped state.
 */
#include "TestControl.h"

#include <chrono>

namespace glucolamp::sample {

void TestControl::script(const std::string& path, std::vector<ScriptedAnswer> answers) {
    std::lock_guard lock(mutex_);
    auto& queue = scripts_[path];
    // Appends, so a second script for the same path continues the first.
    for (auto& answer : answers) queue.push_back(std::move(answer));
}

std::optional<ScriptedAnswer> TestControl::next(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(path);
    if (it == scripts_.end() || it->second.empty()) return std::nullopt;
    auto answer = std::move(it->second.front());
    it->second.pop_front();
    return answer;
}

void TestControl::record(SeenRequest request) {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(request));
}

std::vector<SeenRequest> TestControl::requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void TestControl::reset() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
    seen_.clear();
}

bool TestControl::delay(int milliseconds) {
    std::unique_lock lock(mutex_);
    // The lock is released while waiting, so long delays do not hold up other requests.
    return !stopping_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return stopped_; });
}

void TestControl::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    // Every waiting handler must wake, not just one.
    stopping_.notify_all();
}

}  // namespace glucolamp::sample
