#include "NotificationRecorder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

extern char** environ;

namespace glucolamp::test {
namespace {

// Reads the child's first line, waiting at most the limit.
std::string firstLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line.substr(0, line.find('\n'));
}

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
    n.expireTimeout = j.value("expire_timeout", 0);
    return n;
}

}  // namespace

bool NotificationRecorder::inPrivateSession() {
    const char* flag = std::getenv("GLUCOLAMP_IN_SESSION");
    return flag && std::string(flag) == "1" && std::getenv("DBUS_SESSION_BUS_ADDRESS");
}

NotificationRecorder::NotificationRecorder(Options options) {
    char pattern[] = "/tmp/glucolamp-notifications.XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    output_ = dir_ + "/received.jsonl";
    std::ofstream(output_).close();

    std::string capabilities;
    for (const auto& c : options.capabilities) capabilities += (capabilities.empty() ? "" : ",") + c;
    const std::string script = std::string(GLUCOLAMP_SOURCE_DIR) + "/tests/support/notification_recorder.py";
    std::vector<std::string> args{"/usr/bin/python3", script, "--output", output_, "--capabilities=" + capabilities};
    if (options.silent) args.push_back("--silent");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) pid_ = -1;
    if (pid_ > 0) ready_ = firstLine(out[0], std::chrono::seconds(10)) == "ready";
    ::close(out[0]);
}

NotificationRecorder::~NotificationRecorder() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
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
