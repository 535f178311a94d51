#include "NotificationRecorder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

namespace glucolamp::test {
namespace {

ReceivedNotification parse(const nlohmann::json& j) {
    ReceivedNotification n;
    n.appName = j.value("app_name", "");
    n.replacesId = j.value("replaces_id", -1);
    n.appIcon = j.value("app_icon", "");
    n.summary = j.value("summary", "");
    n.body = j.value("body", "");
    const auto actions = j.value("actions", nlohmann::json::array());
    for (const auto& a : actions) n.actions.push_back(a.is_string() ? a.get<std::string>() : a.dump());
    const auto hints = j.value("hints", nlohmann::json::object());
    for (const auto& [key, value] : hints.items())
        if (value.is_string()) n.hints[key] = value.get<std::string>();
    const auto byteHints = j.value("byte_hints", nlohmann::json::object());
    for (const auto& [key, value] : byteHints.items())
        if (value.is_number_integer()) n.byteHints[key] = value.get<int>();
    n.expireTimeout = j.value("expire_timeout", 0);
    return n;
}

}  // namespace

NotificationRecorder::NotificationRecorder(const std::string& busAddress, Options options) {
    char pattern[] = "/tmp/glucolamp-notifications.XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    output_ = dir_ + "/received.jsonl";
    std::ofstream(output_).close();

    std::string capabilities;
    for (const auto& c : options.capabilities) capabilities += (capabilities.empty() ? "" : ",") + c;
    std::vector<std::string> args{"/usr/bin/python3",
                                  std::string(GLUCOLAMP_SOURCE_DIR) + "/tests/support/notification_recorder.py",
                                  "--address=" + busAddress, "--output=" + output_, "--capabilities=" + capabilities};
    if (options.silent) args.push_back("--silent");
    server_ = std::make_unique<ChildWithLine>(std::move(args));
}

NotificationRecorder::~NotificationRecorder() {
    server_.reset();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::vector<ReceivedNotification> NotificationRecorder::received() const {
    std::vector<ReceivedNotification> all;
    std::ifstream in(output_);
    std::string line;
    while (std::getline(in, line)) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) all.push_back(parse(j));
    }
    return all;
}

std::vector<ReceivedNotification> NotificationRecorder::waitFor(std::size_t count,
                                                                std::chrono::milliseconds limit) const {
    // Another process's progress, not a rule of time: poll its file until it has what we need.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto all = received();
        if (all.size() >= count || std::chrono::steady_clock::now() >= end) return all;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace glucolamp::test
