#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/InterfaceList.h"

namespace glucolamp {

class Cancellable;
class ChildProcess;
class Settings;

// How curl is run.
struct CurlOptions {
    static constexpr const char* kSystemCurl = "/usr/bin/curl";
    std::string executable = kSystemCurl;
    int transferLimitSeconds = 15;  // the limit of one transfer
};

// The glucose service's HTTP client, over curl: every exchange with the service. A request tries
// its routes in turn (the remembered one, the system's default route, each physical interface)
// until one gets an HTTP answer, and remembers that route for the rest of its life. The address
// and the token are read from the settings at every request, unless the caller hands in the
// token. One caller at a time (the application makes every request on its work queue); what it
// is given must outlive it.
class ServiceClient {
public:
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

    // The largest answer body read, 1 MiB. The service's largest answer, a day of history, is
    // about 10 kB (one point every five minutes), and 1 MiB still holds a day at one point every
    // two seconds. A larger one is not an answer the application can use: read whole, it would
    // cost memory without bound and hold the main thread while it is parsed. curl is stopped once
    // its output passes this (plus the status line), and the attempt counts as one without an
    // answer.
    static constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 20;

    ServiceClient(Settings& settings, ChildProcess& processes, InterfaceList& interfaces, CurlOptions options = {});
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    // Blocks until a route has answered or all have failed. A body makes the request a POST.
    // The token is read from the settings once, for every route. Cancelling `cancel` stops the
    // route under way (its curl is killed) and tries no other: the result is then absent.
    Result request(const std::string& path, const std::optional<std::string>& body = std::nullopt,
                   Cancellable* cancel = nullptr);
    // The same with a token the caller has read.
    Result requestWithToken(const std::string& token, const std::string& path,
                            const std::optional<std::string>& body = std::nullopt, Cancellable* cancel = nullptr);

    // The route that last answered; nothing before the first answer.
    std::optional<Route> working() const;

    // The names of the machine's network cards (wired en*, eth*; wireless wl*) that are up,
    // running and have an IPv4 address, once each, in the system's order.
    std::vector<std::string> physicalInterfaces();
    static std::vector<std::string> physicalInterfaces(const std::vector<InterfaceAddress>& addresses);

    // curl's output as (status, body): split at the last line feed, the status a decimal
    // integer.
    static Result splitCurlOutput(std::string_view output);

private:
    std::vector<Route> candidates();
    std::vector<std::string> curlArguments(const std::string& path, const std::optional<std::string>& body,
                                           const std::optional<std::string>& interfaceName);
    // One run of curl over one route.
    Result curl(const std::string& token, const std::string& path, const std::optional<std::string>& body,
                const std::optional<std::string>& interfaceName, Cancellable* cancel);
    static std::string configText(const std::string& token, const std::optional<std::string>& body);

    Settings& settings_;
    ChildProcess& processes_;
    InterfaceList& interfaces_;
    const CurlOptions options_;
    std::optional<Route> working_;
};

}  // namespace glucolamp
