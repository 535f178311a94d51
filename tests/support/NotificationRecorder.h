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
    std::uint32_t id = 0;       // the id the server answered with
    int capabilitiesAsked = 0;  // how often the server had been asked its capabilities by then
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

    // The user acts on notification `id`: the server emits ActionInvoked, or NotificationClosed
    // with the reason (1 expired, 2 dismissed by the user, 3 closed by a call). False when the
    // server did not take the order.
    bool invokeAction(std::uint32_t id, const std::string& key) const;
    bool close(std::uint32_t id, std::uint32_t reason) const;

private:
    bool control(const char* method, const char* signature, ...) const;

    std::string busAddress_;
    std::string dir_;
    std::string output_;
    std::unique_ptr<ChildWithLine> server_;
};

}  // namespace glucolamp::test
