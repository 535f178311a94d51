#include "net/ServiceClient.h"

#include <algorithm>

#include "net/WebAddress.h"
#include "platform/ChildProcess.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

void addOnce(std::vector<ServiceClient::Route>& routes, ServiceClient::Route route) {
    if (std::find(routes.begin(), routes.end(), route) == routes.end()) routes.push_back(std::move(route));
}

}  // namespace

ServiceClient::ServiceClient(Settings& settings, ChildProcess& processes, InterfaceList& interfaces,
                             CurlOptions options)
    : settings_(settings), processes_(processes), interfaces_(interfaces), options_(std::move(options)) {}

// The remembered route first, then the system's default, then each physical interface;
// no route twice. A service on this machine is reached through the loopback device whatever a
// request is bound to, so it is asked on the default route alone: a try bound to a network card
// can only wait for the transfer limit.
std::vector<ServiceClient::Route> ServiceClient::candidates() {
    std::vector<Route> routes;
    if (isLoopbackAddress(settings_.url())) return {Route{}};
    if (auto remembered = working()) routes.push_back(*remembered);
    addOnce(routes, Route{});
    for (auto& name : physicalInterfaces()) addOnce(routes, Route{std::move(name)});
    return routes;
}

ServiceClient::Result ServiceClient::request(const std::string& path, const std::optional<std::string>& body,
                                             Cancellable* cancel) {
    return requestWithToken(settings_.token(), path, body, cancel);
}

ServiceClient::Result ServiceClient::requestWithToken(const std::string& token, const std::string& path,
                                                      const std::optional<std::string>& body, Cancellable* cancel) {
    for (const auto& route : candidates()) {
        if (cancel && cancel->cancelled()) return std::nullopt;
        auto result = curl(token, path, body, route.interfaceName, cancel);
        // Any HTTP answer reaches the service, a 401 or a 500 as much as a 200.
        if (result && result->status != 0) {
            working_ = route;
            return result;
        }
    }
    return std::nullopt;
}

std::optional<ServiceClient::Route> ServiceClient::working() const {
    return working_;
}

}  // namespace glucolamp
