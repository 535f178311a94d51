/*
 * Runs swayWorkspaces() against a real Unix socket in a temporary directory. A test points
 * SWAYSOCK at a path, lets a one-shot server thread answer there with prepared bytes, and compares
 * the rectangles that come back. The server has to be listening before swayWorkspaces() is called.
 * SWAYSOCK belongs to the whole process, so the tests unset it when they are done.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "desktop/SwayWorkspaces.h"

namespace glucolamp {
namespace {

// A stand-in for sway's IPC socket: takes one request and answers with the given bytes.
class FakeSway {
public:
    // Binding and listening happen here, before the thread starts, so a client can connect as soon
    // as the constructor returns, even if accept() has not been reached yet.
    FakeSway(const std::string& path, std::string answer) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying one byte less than the array holds keeps the final zero from the initialiser, so
        // a longer path would be cut but still terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 1), 0);
        thread_ = std::thread([this, answer = std::move(answer)] {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            // The fixed part of a message as message() lays it out: 6 bytes of magic, 4 of length,
            // 4 of type.
            char header[14];
            std::size_t got = 0;
            // A stream socket may deliver the header in pieces. If the client closes early,
            // request keeps just the bytes that arrived.
            while (got < sizeof header) {
                const ssize_t n = read(fd, header + got, sizeof header - got);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            request = std::string(header, got);
            if (!answer.empty()) {
                // MSG_NOSIGNAL turns a client that has already hung up into a failed expectation;
                // without it SIGPIPE would end the test process.
                EXPECT_EQ(send(fd, answer.data(), answer.size(), MSG_NOSIGNAL), ssize_t(answer.size()));
            }
            close(fd);
        });
    }
    ~FakeSway() { finish(); }
    // Waits until the one request is answered.
    void finish() {
        // The joinable() check and the reset of listener_ let finish() run twice, once from a test
        // and again from the destructor. The join waits for the thread to serve its client, so the
        // request has to be made first.
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
        listener_ = -1;
    }
    // Written by the server thread, so read it only after finish() has joined that thread.
    std::string request;

private:
    int listener_ = -1;
    std::thread thread_;
};

// Length and type go out in the machine's own byte order. message(1, "[]") gives 16 bytes: 14 of
// header with length 2, then the payload. The magic must have at least six characters, as six are
// always copied.
std::string message(uint32_t type, const std::string& payload, const char* magic = "i3-ipc") {
    std::string out(magic, 6);
    const auto length = static_cast<uint32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(&type), 4);
    return out + payload;
}

struct SwayCase {
    const char* name;
    std::string answer;
    std::vector<QRect> expected;
};
void PrintTo(const SwayCase& c, std::ostream* os) {
    *os << c.name;
}

class SwayWorkspaces : public ::testing::TestWithParam<SwayCase> {};

// The visible workspaces' rectangles, which leave out sway's bars; anything unsound is nothing.
TEST_P(SwayWorkspaces, AreReadFromSwaysAnswer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("sway-ipc.sock").toStdString();
    ::setenv("SWAYSOCK", path.c_str(), 1);
    std::vector<QRect> got;
    {
        // The server lives in its own block so that its thread is joined before the result is
        // compared.
        FakeSway sway(path, GetParam().answer);
        got = swayWorkspaces();
    }
    ::unsetenv("SWAYSOCK");
    EXPECT_EQ(got, GetParam().expected);
}

const std::string kTwoOutputs = R"([{"num":1,"visible":true,"rect":{"x":0,"y":30,"width":1280,"height":770}},)"
                                R"({"num":2,"visible":false,"rect":{"x":0,"y":30,"width":1280,"height":770}},)"
                                R"({"num":3,"visible":true,"rect":{"x":1280,"y":0,"width":1920,"height":1050}}])";

// "HTTP/1" is six characters long, so that case differs from the first in its magic alone. The
// length case overwrites bytes 6 to 9, announcing 2147483647 bytes on a little-endian machine with
// nothing behind them.
INSTANTIATE_TEST_SUITE_P(
    Table, SwayWorkspaces,
    ::testing::Values(
        SwayCase{
            "VisibleWorkspacesOnly", message(1, kTwoOutputs), {QRect(0, 30, 1280, 770), QRect(1280, 0, 1920, 1050)}},
        SwayCase{"NotAnIpcAnswer", message(1, kTwoOutputs, "HTTP/1"), {}},
        SwayCase{"NotJson", message(1, "[{\"visible\":true,\"rect\":"), {}},
        SwayCase{"AnEmptyRectangle", message(1, R"([{"visible":true,"rect":{"x":0,"y":0,"width":0,"height":0}}])"), {}},
        SwayCase{"ALengthBeyondAnyAnswer", message(1, "").replace(6, 4, std::string("\xff\xff\xff\x7f", 4)), {}},
        SwayCase{"ClosedWithoutAnAnswer", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty result is expected in three situations: an empty list from sway, a path where no socket
// exists, and SWAYSOCK not set.
TEST(SwayWorkspacesRequest, AsksForTheWorkspacesAndNeedsSway) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("sway-ipc.sock").toStdString();
    ::setenv("SWAYSOCK", path.c_str(), 1);
    FakeSway sway(path, message(1, "[]"));
    EXPECT_TRUE(swayWorkspaces().empty());
    sway.finish();
    EXPECT_EQ(sway.request, message(1, "")) << "GET_WORKSPACES, no payload";
    ::setenv("SWAYSOCK", dir.filePath("nobody.sock").toStdString().c_str(), 1);
    EXPECT_TRUE(swayWorkspaces().empty());
    ::unsetenv("SWAYSOCK");
    EXPECT_TRUE(swayWorkspaces().empty());
}

}  // namespace
}  // namespace glucolamp
