#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ChildWithLine.h"

namespace glucolamp::test {

// A StatusNotifierWatcher with a host (tests/support/sni_watcher_recorder.py) that owns
// org.kde.StatusNotifierWatcher on the given bus and records, one JSON object each, every item
// that registers, every signal the item sends and the item's properties as read after each.
class SniWatcherRecorder {
public:
    explicit SniWatcherRecorder(const std::string& busAddress);
    ~SniWatcherRecorder();
    SniWatcherRecorder(const SniWatcherRecorder&) = delete;
    SniWatcherRecorder& operator=(const SniWatcherRecorder&) = delete;

    // Whether it owns the watcher's name.
    bool ready() const { return server_ && server_->firstLine() == "ready"; }
    std::vector<nlohmann::json> events() const;

private:
    std::string dir_;
    std::string output_;
    std::unique_ptr<ChildWithLine> server_;
};

}  // namespace glucolamp::test
