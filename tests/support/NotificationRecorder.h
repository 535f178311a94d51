#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildWithLine.h"

namespace glucolamp::test {

// One Notify call as the server received it.
struct ReceivedNotification {
    std::string appName;
    std::int64_t replacesId = -1;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;  // the string-valued ones
    std::map<std::string, int> byteHints;      // the byte-valued ones (urgency)
    std::int64_t expireTimeout = 0;
};

// A notification server (tests/support/notification_recorder.py) that owns
// org.freedesktop.Notifications on the given bus and records what it is sent.
class NotificationRecorder {
public:
    struct Options {
        std::vector<std::string> capabilities{"body", "body-markup"};
        bool silent = false;  // records but never answers, like a hung server
    };
    explicit NotificationRecorder(const std::string& busAddress) : NotificationRecorder(busAddress, Options{}) {}
    NotificationRecorder(const std::string& busAddress, Options options);
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    // Whether it owns the notification name.
    bool ready() const { return server_ && server_->firstLine() == "ready"; }
    std::vector<ReceivedNotification> received() const;
    // What has arrived once at least `count` notifications have, or when the limit passes.
    std::vector<ReceivedNotification> waitFor(std::size_t count,
                                              std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    std::string dir_;
    std::string output_;
    std::unique_ptr<ChildWithLine> server_;
};

}  // namespace glucolamp::test
