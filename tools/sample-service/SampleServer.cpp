#include "SampleServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

namespace glucolamp::sample {
namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json; charset=utf-8";

// Indent -1 keeps the text on one line. The replace handler writes U+FFFD for invalid UTF-8, where
// the default handler would throw.
std::string dumped(const json& value) {
    // Recorded bodies may hold any bytes; they must not stop the answer.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void answer(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(dumped(body), kJson);
}

void error(httplib::Response& response, int status, const std::string& message) {
    answer(response, status, json{{"error", message}});
}

// Without a query, find gives npos and substr keeps the whole target; "/a?x=1" becomes "/a".
std::string pathOf(const std::string& target) {
    return target.substr(0, target.find('?'));
}

// Every value of a header, joined as HTTP joins repeated fields, so a doubled header shows.
std::string headerValues(const httplib::Request& request, const char* name) {
    // Two headers "Bearer a" and "Bearer b" give "Bearer a, Bearer b"; an absent header gives an
    // empty string.
    std::string joined;
    for (std::size_t i = 0; i < request.get_header_value_count(name); ++i) {
        if (i) joined += ", ";
        joined += request.get_header_value(name, i);
    }
    return joined;
}

// Ports lie in network byte order in both address forms. Other families give -1, a value no port
// can have.
int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The request's connection, found by its two ports: the server library does not hand its
// socket to a handler.
int connectionOf(const httplib::Request& request) {
    // Linux lists the process's open descriptors here, one entry named by number for each.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        // Skips the standard streams, and also "." and "..", which atoi turns into 0.
        if (fd <= 2) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // Files and pipes fail the first call and a listening socket, having no peer, fails the
        // second, so only connected sockets go on.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // Connections to the service share its local port; the peer's port tells them apart.
        if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
            found = fd;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

void drop(const httplib::Request& request) {
    const int fd = connectionOf(request);
    // shutdown ends the traffic but leaves the descriptor open, because the library owns it and
    // closes it later. Closing it here could let another connection take the same number before
    // the library closes it again.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

// Bytes on the request's connection as they are (through TLS on an HTTPS one), then the
// connection closes; the server library's own answer then finds it closed.
void writeRawAndClose(const httplib::Request& request, const std::string& bytes) {
    if (request.ssl) {
        // SSL_write needs a mutable session, while the request offers only a const pointer.
        auto* ssl = const_cast<SSL*>(request.ssl);
        // One call may take only part of the bytes, so the loop goes on from what was sent and
        // gives up on the first error.
        for (std::size_t sent = 0; sent < bytes.size();) {
            const int n = SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    } else if (const int fd = connectionOf(request); fd >= 0) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    }
    // This shuts the TCP connection underneath, so on HTTPS no TLS closing message is sent from
    // here.
    drop(request);
}

// An answer whose head announces the whole body, cut after `keep` bytes of it.
std::string truncatedAnswer(int status, const std::string& body, std::size_t keep) {
    // The reason phrase carries no meaning; clients read the number.
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Scripted") + "\r\nContent-Type: " + kJson +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body.substr(0, keep);
}

std::optional<std::string> fromBase64(const std::string& text) {
    // The decoder works on groups of four characters, so input without its padding is refused.
    // Empty text passes and gives empty bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    // Four characters carry at most three bytes, so this is the largest size the result can need.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // The block decoder counts the padding as bytes.
    std::size_t padding = 0;
    // "TQ==" decodes to three counted bytes; two padding signs bring the result down to the single
    // byte "M".
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
    bytes.resize(static_cast<std::size_t>(n) - padding);
    return bytes;
}

// The false argument turns parse errors into a discarded value instead of an exception. Arrays and
// plain values are refused too, since the callers look up members by name.
std::optional<json> objectBody(const httplib::Request& request) {
    auto body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    return body;
}

// A missing member and one of another type look the same to the caller; nothing is converted to a
// string.
std::optional<std::string> stringMember(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<int> hoursOf(const httplib::Request& request) {
    if (!request.has_param("hours")) return std::nullopt;
    const std::string text = request.get_param_value("hours");
    char* end = nullptr;
    const long hours = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "24h" stops at the h and is refused. A number too large for
    // long is clamped by strtol and then fails the range check.
    if (text.empty() || *end != '\0' || hours < 1 || hours > 48) return std::nullopt;
    return static_cast<int>(hours);
}

// Turns one item of a test's script into an answer. Absent members take their defaults; a wrong
// type makes the JSON library throw, which ends as nothing, like bad base64.
std::optional<ScriptedAnswer> scriptedAnswer(const json& item) {
    if (!item.is_object()) return std::nullopt;
    try {
        ScriptedAnswer answer;
        answer.status = item.value("status", 200);
        answer.body = item.value("body", std::string());
        answer.delayMs = item.value("delay_ms", 0);
        answer.drop = item.value("drop", false);
        // raw and truncate_after stay unset when absent, because answerFromScript() tests for
        // their presence: an empty raw string still means closing without a proper answer.
        if (item.contains("raw")) answer.raw = item.at("raw").get<std::string>();
        if (item.contains("truncate_after")) answer.truncateAfter = item.at("truncate_after").get<std::size_t>();
        answer.repeat = item.value("repeat", std::size_t{1});
        // Bytes that are not UTF-8 cannot travel in a JSON string: base64 carries them.
        if (item.value("base64", false)) {
            // The flag covers body and raw together, so a script cannot encode just one of them.
            auto body = fromBase64(answer.body);
            if (!body) return std::nullopt;
            answer.body = std::move(*body);
            if (answer.raw) {
                auto raw = fromBase64(*answer.raw);
                if (!raw) return std::nullopt;
                answer.raw = std::move(*raw);
            }
        }
        return answer;
    } catch (const json::exception&) {
        return std::nullopt;  // a member of the wrong type
    }
}

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

std::unique_ptr<SampleServer> SampleServer::create(const ServerOptions& options) {
    std::unique_ptr<httplib::Server> server;
    // The certificate alone chooses HTTPS here, and the constructor derives https_ from the same
    // field, so url() names the scheme really served.
    if (options.certFile.empty())
        server = std::make_unique<httplib::Server>();
    else
        server = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
    if (!server->is_valid()) return nullptr;
    // The constructor is private, out of reach of make_unique, hence the plain new.
    return std::unique_ptr<SampleServer>(new SampleServer(std::move(server), options));
}

SampleServer::SampleServer(std::unique_ptr<httplib::Server> server, const ServerOptions& options)
    : server_(std::move(server)), https_(!options.certFile.empty()), log_(options.log) {
    // Without it every answer waits for the client's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    // An idle kept-open connection occupies a pool thread while it waits; one second frees it
    // soon.
    server_->set_keep_alive_timeout(1);
    // Room for tests that hold answers back while others go on.
    server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
    route();
}

// Defined here because the header only declares httplib::Server, and unique_ptr needs the full
// type to delete it.
SampleServer::~SampleServer() = default;

bool SampleServer::bind(int port) {
    if (port == 0) {
        // The library returns the port the system chose, or a negative number on failure. url()
        // reads port_, so it is meaningful only after a successful bind.
        port_ = server_->bind_to_any_port("127.0.0.1");
        return port_ > 0;
    }
    port_ = port;
    return server_->bind_to_port("127.0.0.1", port);
}

std::string SampleServer::url() const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

bool SampleServer::run() {
    // Blocks the calling thread, and needs a successful bind() before it.
    return server_->listen_after_bind();
}

void SampleServer::stop() {
    // Wakes handlers that sit in a scripted delay. run() joins its pool threads before returning,
    // so without this a stop would last as long as the longest delay.
    control_.stop();
    server_->stop();
}

void SampleServer::route() {
    // The handler keeps a pointer to this object, which must therefore stay at its address while
    // serving; create() ensures that by handing it out in a unique_ptr.
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        dispatch(request, response);
    };
    // The pattern takes every path, so addresses are told apart in dispatch(), api() and
    // control(), and unknown ones get the service's own JSON error.
    server_->Get(R"(/.*)", handler);
    server_->Post(R"(/.*)", handler);
    if (log_) {
        server_->set_logger([](const httplib::Request& request, const httplib::Response& response) {
            std::cerr << request.method << ' ' << request.target << " → " << response.status << std::endl;
        });
    }
}

void SampleServer::dispatch(const httplib::Request& request, httplib::Response& response) {
    const std::string path = pathOf(request.target);
    // rfind from position 0 is a prefix test. Branching before the recording keeps control calls
    // out of the list tests read, and no script can override them.
    if (path.rfind("/_control/", 0) == 0) return control(request, response);
    // Recorded before any answer is chosen, so requests that are later dropped or cut still show.
    // The target keeps its query here, while scripts are matched without it.
    control_.record(SeenRequest{request.method, request.target, headerValues(request, "Authorization"),
                                headerValues(request, "Content-Type"), request.body});
    if (answerFromScript(request, response)) return;
    api(request, response);
}

bool SampleServer::answerFromScript(const httplib::Request& request, httplib::Response& response) {
    auto scripted = control_.next(pathOf(request.target));
    if (!scripted) return false;
    // A delay cut short by stop() counts as not served, and the connection is dropped below.
    const bool served = scripted->delayMs <= 0 || control_.delay(scripted->delayMs);
    // The delay runs first in every case. After it drop wins over raw, raw over truncation, and
    // repeat is looked at last.
    if (scripted->drop || !served) {
        drop(request);
        return true;
    }
    if (scripted->raw) {
        writeRawAndClose(request, *scripted->raw);
        return true;
    }
    if (scripted->truncateAfter) {
        // With body "abcdef" and a limit of 2 the head announces 6 bytes and "ab" follows. A limit
        // beyond the body sends all of it; repeat plays no part here.
        writeRawAndClose(request, truncatedAnswer(scripted->status, scripted->body, *scripted->truncateAfter));
        return true;
    }
    response.status = scripted->status;
    // An empty body must take this way whatever its repeat, since the streaming below computes a
    // remainder by the body's size.
    if (scripted->repeat == 1 || scripted->body.empty()) {
        response.set_content(scripted->body, kJson);
        return true;
    }
    // Streamed, so that a large answer is never held whole.
    const std::string body = scripted->body;
    // The lambda holds its own copy of the body because the library calls it after this function
    // has returned.
    response.set_content_provider(body.size() * scripted->repeat, kJson,
                                  [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      // With a body of 3 bytes sent 4 times, offset 7 falls at
                                      // byte 1 of the third copy. At most 2 bytes are written, up
                                      // to the end of that copy, and the library asks again from
                                      // offset 9.
                                      const std::size_t at = offset % body.size();
                                      return sink.write(body.data() + at, std::min(length, body.size() - at));
                                  });
    return true;
}

bool SampleServer::authorised(const httplib::Request& request) const {
    const std::string prefix = "Bearer ";
    const std::string header = request.get_header_value("Authorization");
    // Exactly one header is required, so a doubled one is refused even when both hold a valid
    // token. The prefix must match in case and spacing: "Bearer abc" checks the token "abc".
    return request.get_header_value_count("Authorization") == 1 && header.rfind(prefix, 0) == 0 &&
           accounts_.accepts(header.substr(prefix.size()));
}

void SampleServer::api(const httplib::Request& request, httplib::Response& response) {
    const std::string path = pathOf(request.target);
    const bool get = request.method == "GET";
    // Signing in is handled before the token check, as the client has no token yet.
    if (!get && path == "/api/v1/auth/login") {
        auto body = objectBody(request);
        auto email = body ? stringMember(*body, "email") : std::nullopt;
        auto password = body ? stringMember(*body, "password") : std::nullopt;
        // A malformed body, a missing member and a member that is not a string all end here,
        // before the account is asked.
        if (!email || !password) return error(response, 422, "ожидается JSON с полями email и password");
        auto token = accounts_.signIn(*email, *password);
        if (!token) return error(response, 401, "неверная почта или пароль");
        return answer(response, 200, json{{"token", *token}});
    }
    // Decided before the token check, so an unknown address gives 404 even without a token. A
    // known path with the wrong method also counts as unknown.
    const bool known =
        (get && (path == "/api/v1/current" || path == "/api/v1/history")) || (!get && path == "/api/v1/auth/logout");
    if (!known) return error(response, 404, "нет такого адреса");
    if (!authorised(request)) return error(response, 401, "нужен вход");

    if (path == "/api/v1/auth/logout") {
        // 7 is the length of "Bearer ", which authorised() has just found at the start, so substr
        // stays in range.
        accounts_.revoke(request.get_header_value("Authorization").substr(7));
        return answer(response, 200, json::object());
    }
    if (path == "/api/v1/history") {
        auto hours = hoursOf(request);
        if (!hours) return error(response, 422, "hours: целое число от 1 до 48");
        json points = json::array();
        // Each point is a pair of time and value rather than an object, in the order history()
        // gives: oldest first.
        for (const auto& sample : day_.history(now(), *hours)) points.push_back(json::array({sample.ts, sample.value}));
        return answer(response, 200, json{{"points", points}});
    }
    // The checks above leave only /api/v1/current to reach this point.
    const auto reading = day_.current(now());
    answer(response, 200,
           json{{"value", reading.sample.value},
                {"arrow", reading.arrow},
                {"status", reading.status},
                {"trend", reading.trend},
                {"phrase", reading.phrase},
                {"ts", reading.sample.ts},
                {"low", SimulatedDay::kLow},
                {"high", SimulatedDay::kHigh},
                {"day_max", reading.dayMax},
                {"unit", "ммоль/л"}});
}

void SampleServer::control(const httplib::Request& request, httplib::Response& response) {
    if (request.remote_addr.rfind("127.", 0) != 0) return error(response, 403, "only from loopback");
    const std::string path = pathOf(request.target);
    if (request.method == "GET" && path == "/_control/requests") {
        json seen = json::array();
        // requests() returns a copy, so other threads can record while the JSON is built.
        for (const auto& r : control_.requests())
            seen.push_back({{"method", r.method},
                            {"path", r.path},
                            {"authorization", r.authorization},
                            {"content_type", r.contentType},
                            {"body", r.body}});
        return answer(response, 200, seen);
    }
    if (request.method != "POST") return error(response, 404, "unknown control");
    // Handled before the body is parsed, so a reset may come with no body at all.
    if (path == "/_control/reset") {
        control_.reset();
        accounts_.reset();
        return answer(response, 200, json::object());
    }
    auto body = objectBody(request);
    if (!body) return error(response, 422, "a JSON object expected");
    if (path == "/_control/token") {
        auto token = stringMember(*body, "token");
        if (!token) return error(response, 422, "token: a string expected");
        accounts_.accept(*token);
        return answer(response, 200, json::object());
    }
    if (path == "/_control/script") {
        auto target = stringMember(*body, "path");
        auto list = body->find("answers");
        if (!target || list == body->end() || !list->is_array())
            return error(response, 422, "path and answers expected");
        // Answers are gathered first and queued together at the end: one bad item refuses the list
        // and leaves the queues as they were.
        std::vector<ScriptedAnswer> answers;
        for (const auto& item : *list) {
            auto one = scriptedAnswer(item);
            if (!one)
                return error(
                    response, 422,
                    "each answer: an object with status, body, delay_ms, drop, raw, truncate_after, repeat, base64");
            answers.push_back(std::move(*one));
        }
        // Adds to what the path already has queued. Lookups use the path without its query, so a
        // script for "/a?x=1" would never be matched.
        control_.script(*target, std::move(answers));
        return answer(response, 200, json::object());
    }
    error(response, 404, "unknown control");
}

}  // namespace glucolamp::sample
