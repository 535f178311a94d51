#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace glucolamp::sample {

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    int delayMs = 0;
    bool drop = false;  // close the connection without an answer
    // Written to the connection as it is, in place of an answer; then the connection closes.
    std::optional<std::string> raw;
    // The answer announces its whole body but the connection closes after this many bytes of it.
    std::optional<std::size_t> truncateAfter;
    // The body is sent this many times in a row: a large answer without a large script.
    std::size_t repeat = 1;
};

struct SeenRequest {
    std::string method, path, authorization, contentType, body;
};

// What tests steer and read: answers queued per path, every API request seen. Shared by the
// server's threads.
class TestControl {
public:
    void script(const std::string& path, std::vector<ScriptedAnswer> answers);
    // The next queued answer for a path (without its query), consumed.
    std::optional<ScriptedAnswer> next(const std::string& path);
    void record(SeenRequest request);
    std::vector<SeenRequest> requests() const;
    void reset();

    // Waits out a scripted delay; false when the service is stopping meanwhile.
    bool delay(int milliseconds);
    void stop();

private:
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
    std::vector<SeenRequest> seen_;
};

}  // namespace glucolamp::sample
