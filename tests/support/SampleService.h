#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glucolamp::test {

struct ScriptedAnswer {
    // Positional, as the first four members were always given.
    ScriptedAnswer(int status = 200, std::string body = {}, int delayMs = 0, bool drop = false)
        : status(status), body(std::move(body)), delayMs(delayMs), drop(drop) {}

    int status;
    std::string body;
    int delayMs;
    bool drop;  // close the connection without an answer
    // Bytes written to the connection as they are, in place of an answer; then it closes.
    std::optional<std::string> raw;
    // The answer announces its whole body; the connection closes after this many bytes of it.
    std::optional<std::size_t> truncateAfter;
    // The body is sent this many times in a row: a large answer without a large script.
    std::size_t repeat = 1;
};

struct RecordedRequest {
    std::string method, path, authorization, contentType, body;
    bool operator==(const RecordedRequest&) const = default;
};

// The sample service as a child process on loopback, for tests that talk to it for real.
// HTTPS uses a test CA and certificate made in a temporary folder; CURL_CA_BUNDLE points curl
// at that CA while the service lives. Failures to start or to steer it throw.
class SampleService {
public:
    enum class Scheme { Https, Http };
    explicit SampleService(Scheme scheme = Scheme::Https);
    ~SampleService();  // SIGTERM, reaps (a test fails when it does not end cleanly), removes the folder
    SampleService(const SampleService&) = delete;
    SampleService& operator=(const SampleService&) = delete;

    std::string url() const;  // no trailing slash
    std::string caFile() const;
    void script(const std::string& path, std::vector<ScriptedAnswer> answers);
    std::vector<RecordedRequest> requests() const;
    void acceptToken(const std::string& token);
    void reset();

private:
    // A GET without a body, a POST with one; the answer's body.
    std::string control(const std::string& path, const std::optional<std::string>& body) const;

    Scheme scheme_;
    std::string folder_;
    std::string url_;
    pid_t pid_ = -1;
    int output_ = -1;
    bool hadCaBundle_ = false;
    std::string oldCaBundle_;
};

}  // namespace glucolamp::test
