/*
 * Starts the sample service as a child process, learns its address from the first line it prints,
 * and then steers it through HTTP calls under /_control. The constructor works in a fixed order:
 * folder, certificates for HTTPS, pipe and child, address, and last the CURL_CA_BUNDLE change,
 * which the destructor undoes before it stops the child. The scripting, request log, token and
 * reset calls all go through control(), which throws unless the answer has status 200.
 */
#include "support/SampleService.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "linux/Spawn.h"

namespace glucolamp::test {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopLimit = std::chrono::seconds(20);

// Spawns a program with its standard output on `output`; without one, it and standard error
// go to /dev/null.
pid_t start(std::vector<std::string> args, int output) {
    Spawn::Request request;
    request.args = std::move(args);
    request.input = Spawn::kNull;
    request.output = output >= 0 ? output : Spawn::kNull;
    request.error = output >= 0 ? Spawn::kInherit : Spawn::kNull;
    const auto pid = Spawn::start(request);
    if (!pid) throw std::runtime_error("cannot start " + request.args[0]);
    return *pid;
}

void openssl(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/openssl");
    const int status = Spawn::waitFor(start(args, -1));
    // The insert above moved the subcommand to args[1], so the message reads, for example,
    // "openssl req failed". The vector is passed to start() by copy and is still intact here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("openssl " + args[1] + " failed");
}

// A CA of its own and a server certificate for 127.0.0.1 and localhost, signed by it.
void makeCertificates(const std::string& folder) {
    const std::string ec = "ec_paramgen_curve:prime256v1";
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", ec, "-nodes", "-keyout", folder + "/ca.key", "-out",
             folder + "/ca.pem", "-days", "2", "-subj", "/CN=Glucolamp Test CA"});
    openssl({"req", "-newkey", "ec", "-pkeyopt", ec, "-nodes", "-keyout", folder + "/server.key", "-out",
             folder + "/server.csr", "-subj", "/CN=localhost"});
    std::ofstream(folder + "/server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                             "basicConstraints=CA:FALSE\n"
                                             "extendedKeyUsage=serverAuth\n";
    openssl({"x509", "-req", "-in", folder + "/server.csr", "-CA", folder + "/ca.pem", "-CAkey", folder + "/ca.key",
             "-CAcreateserial", "-out", folder + "/server.pem", "-days", "2", "-extfile", folder + "/server.ext"});
}

// The service's first line, waited for within a bound.
std::string firstLine(int fd) {
    std::string text;
    const auto deadline = Clock::now() + kStartLimit;
    while (text.find('\n') == std::string::npos) {
        // Recomputed on each pass, so a line that arrives in several pieces still has to be
        // complete within the one limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw std::runtime_error("the sample service did not say where it listens");
        pollfd pfd{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which decides whether
        // to give up.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero is the end of the pipe: the child has exited, or closed its output, before
        // completing a line.
        if (n <= 0) throw std::runtime_error("the sample service ended before it listened");
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

std::string base64(const std::string& bytes) {
    // Four characters for every three bytes begun, plus one for the NUL that EVP_EncodeBlock
    // writes. Four bytes give (4 + 2) / 3 * 4 + 1 = 9; the call returns 8, and the resize drops
    // the NUL.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace

SampleService::SampleService(Scheme scheme) : scheme_(scheme) {
    char folder[] = "/tmp/glucolamp-service.XXXXXX";
    // mkdtemp replaces the X's in the array itself, so folder holds the real name afterwards.
    if (!mkdtemp(folder)) throw std::runtime_error("cannot make a temporary folder");
    folder_ = folder;
    std::vector<std::string> args = {GLUCOLAMP_BINARY_DIR "/tools/sample-service/glucolamp-sample-service", "--port",
                                     "0"};
    if (scheme == Scheme::Https) {
        makeCertificates(folder_);
        args.insert(args.end(), {"--cert", folder_ + "/server.pem", "--key", folder_ + "/server.key"});
    } else {
        args.push_back("--http");
    }
    int fds[2];
    // Close-on-exec keeps both ends out of other programs this process starts; a stray copy of the
    // write end would hold the pipe open after the service has gone.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    output_ = fds[0];
    pid_ = start(args, fds[1]);
    // The parent's copy has to be closed before reading, or firstLine() would see no end of file
    // from a service that died early and would wait out its whole limit.
    close(fds[1]);
    const std::string line = firstLine(output_);
    const std::string prefix = "listening ";
    // rfind with position 0 matches at the start of the line alone. What follows the prefix is
    // taken as the URL unchanged.
    if (line.rfind(prefix, 0) != 0) throw std::runtime_error("unexpected first line: " + line);
    url_ = line.substr(prefix.size());

    if (scheme == Scheme::Https) {
        if (const char* old = std::getenv("CURL_CA_BUNDLE")) {
            hadCaBundle_ = true;
            // Copied into a string, since the setenv below may invalidate the pointer getenv
            // returned.
            oldCaBundle_ = old;
        }
        setenv("CURL_CA_BUNDLE", caFile().c_str(), 1);
    }
}

SampleService::~SampleService() {
    if (scheme_ == Scheme::Https) {
        // The flag keeps a variable that was set but empty apart from one that was not set at all.
        if (hadCaBundle_)
            setenv("CURL_CA_BUNDLE", oldCaBundle_.c_str(), 1);
        else
            unsetenv("CURL_CA_BUNDLE");
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = Clock::now() + kStopLimit;
        pid_t done = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, so this polls at 5 ms steps
        // until it is reaped, the call fails or the limit passes.
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done != pid_) {
            kill(pid_, SIGKILL);
            // SIGKILL cannot be caught, so this wait is for reaping the child, not for its
            // cooperation.
            Spawn::waitFor(pid_);
            ADD_FAILURE() << "the sample service did not end on SIGTERM";
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "the sample service ended with status " << status;
        }
    }
    if (output_ >= 0) close(output_);
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument, where the throwing
    // one could end the process from a destructor.
    std::filesystem::remove_all(folder_, ignored);
}

std::string SampleService::url() const {
    return url_;
}

std::string SampleService::caFile() const {
    return folder_ + "/ca.pem";
}

std::string SampleService::control(const std::string& path, const std::optional<std::string>& body) const {
    httplib::Client client(url_);
    if (scheme_ == Scheme::Https) {
        client.set_ca_cert_path(caFile().c_str());
        client.enable_server_certificate_verification(true);
    }
    client.set_connection_timeout(10);
    client.set_read_timeout(10);
    // The presence of a body picks the method, not its length: an empty string would still be a
    // POST.
    auto result = body ? client.Post(path.c_str(), *body, "application/json") : client.Get(path.c_str());
    if (!result || result->status != 200) throw std::runtime_error("sample service control " + path + " failed");
    return result->body;
}

void SampleService::script(const std::string& path, std::vector<ScriptedAnswer> answers) {
    json list = json::array();
    for (const auto& a : answers) {
        // In base64, so that bytes which are not UTF-8 reach the service unchanged.
        json one = {{"status", a.status},
                    {"body", base64(a.body)},
                    {"delay_ms", a.delayMs},
                    {"drop", a.drop},
                    {"base64", true}};
        // The optional keys are sent just when they differ from the defaults. raw is encoded like
        // the body, as it may hold arbitrary bytes.
        if (a.raw) one["raw"] = base64(*a.raw);
        if (a.truncateAfter) one["truncate_after"] = *a.truncateAfter;
        if (a.repeat != 1) one["repeat"] = a.repeat;
        list.push_back(std::move(one));
    }
    control("/_control/script", json{{"path", path}, {"answers", list}}.dump());
}

std::vector<RecordedRequest> SampleService::requests() const {
    std::vector<RecordedRequest> seen;
    // The values are positional and must follow the member order of RecordedRequest. at() throws
    // when a key is absent, so an incomplete record is not passed on as empty strings.
    for (const auto& r : json::parse(control("/_control/requests", std::nullopt)))
        seen.push_back({r.at("method"), r.at("path"), r.at("authorization"), r.at("content_type"), r.at("body")});
    return seen;
}

void SampleService::acceptToken(const std::string& token) {
    control("/_control/token", json{{"token", token}}.dump());
}

void SampleService::reset() {
    control("/_control/reset", "{}");
}

}  // namespace glucolamp::test
