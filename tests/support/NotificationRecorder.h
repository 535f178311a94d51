#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
    std::int64_t expireTimeout = 0;
};

// A notification server on the session bus (tests/support/notification_recorder.py) that records
// what it is sent. Only for a private session: tools/session.sh.
class NotificationRecorder {
public:
    struct Options {
        std::vector<std::string> capabilities{"body", "body-markup"};
        bool silent = false;  // records but never answers, like a hung server
    };
    NotificationRecorder() : NotificationRecorder(Options{}) {}
    explicit NotificationRecorder(Options options);
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    // Whether it owns the notification name.
    bool ready() const { return ready_; }
    std::vector<ReceivedNotification> received() const;
    // What has arrived once at least `count` notifications have, or when the limit passes.
    std::vector<ReceivedNotification> waitFor(std::size_t count,
                                              std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // True inside tools/session.sh, where a private bus is safe to take the name on.
    static bool inPrivateSession();

private:
    std::string dir_;
    std::string output_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace glucolamp::test
