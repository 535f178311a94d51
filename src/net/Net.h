#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/InterfaceList.h"

namespace glucolamp {
class ChildProcess;
class InterfaceList;
}  // namespace glucolamp

// Every exchange with the service. A request tries its routes in turn (the remembered one,
// the system's default route, each physical interface) until one gets an HTTP answer, and
// remembers that route for the rest of the run.
namespace glucolamp::Net {

struct Response {
    std::int64_t status = 0;
    std::string body;
    bool operator==(const Response&) const = default;
};

// Absent: no route got an HTTP answer.
using Result = std::optional<Response>;

// A route: the system's default (no interface) or one interface by name.
struct Route {
    std::optional<std::string> interfaceName;
    bool operator==(const Route&) const = default;
};

inline constexpr const char* kCurl = "/usr/bin/curl";

// The largest answer body read, 1 MiB. The service's largest answer, a day of history, is about
// 10 kB (one point every five minutes), and 1 MiB still holds a day at one point every two
// seconds. A larger one is not an answer the application can use: read whole, it would cost
// memory without bound and hold the main thread while it is parsed. curl is stopped once its
// output passes this (plus the status line), and the attempt counts as one without an answer.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 20;

// Installed once at start-up (and by each test); the backends must outlive every caller.
void install(ChildProcess* processes, InterfaceList* interfaces);

// Blocks until a route has answered or all have failed. A body makes the request a POST.
// Safe to call from several threads at once.
Result request(const std::string& path, const std::optional<std::string>& body = std::nullopt);

// One run of curl over one route.
Result curl(const std::string& path, const std::optional<std::string>& body,
            const std::optional<std::string>& interfaceName);

// curl's output as (status, body): split at the last line feed, the status a decimal integer.
Result splitCurlOutput(std::string_view output);

// The names of the machine's network cards (wired en*, eth*; wireless wl*) that are up,
// running and have an IPv4 address, once each, in the system's order.
std::vector<std::string> physicalInterfaces();
std::vector<std::string> physicalInterfaces(const std::vector<InterfaceAddress>& addresses);

// The route that last answered; nothing before the first answer of the run.
std::optional<Route> working();
void forgetWorking();  // for tests: back to "not yet known"

// The limit of one transfer in seconds (15); tests shorten it.
void setTransferLimit(int seconds);

// The curl program to run (kCurl); tests point it elsewhere.
void setCurlExecutable(const std::string& path);

}  // namespace glucolamp::Net
