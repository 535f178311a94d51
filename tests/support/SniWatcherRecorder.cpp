/*
 * Runs the Python recorder as a child that appends events to a file in a temporary folder, and
 * parses that file afresh whenever the events are asked for. If the folder cannot be made, no
 * child starts and ready() stays false.
 */
#include "SniWatcherRecorder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace glucolamp::test {

SniWatcherRecorder::SniWatcherRecorder(const std::string& busAddress) {
    char pattern[] = "/tmp/glucolamp-sni.XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    output_ = dir_ + "/events.jsonl";
    std::ofstream(output_).close();
    server_ = std::make_unique<ChildWithLine>(std::vector<std::string>{
        "/usr/bin/python3", std::string(GLUCOLAMP_SOURCE_DIR) + "/tests/support/sni_watcher_recorder.py",
        "--address=" + busAddress, "--output=" + output_});
}

SniWatcherRecorder::~SniWatcherRecorder() {
    // The child goes first, as its output file is in the folder removed below.
    server_.reset();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::vector<nlohmann::json> SniWatcherRecorder::events() const {
    std::vector<nlohmann::json> all;
    std::ifstream in(output_);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a malformed or half-written line gives a discarded value, which is
        // not an object and is skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) all.push_back(std::move(j));
    }
    return all;
}

}  // namespace glucolamp::test
