#include "net/Net.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>

#include "net/NetBackends.h"

namespace glucolamp::Net {
namespace {

std::atomic<ChildProcess*> gProcesses{nullptr};
std::atomic<InterfaceList*> gInterfaces{nullptr};

// The one value shared by the sign-in request on the main thread and the requests on the work
// queue. The lock covers each read and each write, never an attempt, so a slow route cannot
// hold up another caller.
std::mutex gWorkingMutex;
std::optional<Route> gWorking;

void setWorking(const Route& route) {
    std::lock_guard lock(gWorkingMutex);
    gWorking = route;
}

void addOnce(std::vector<Route>& routes, Route route) {
    if (std::find(routes.begin(), routes.end(), route) == routes.end()) routes.push_back(std::move(route));
}

// The remembered route first, then the system's default, then each physical interface;
// no route twice.
std::vector<Route> candidates() {
    std::vector<Route> routes;
    if (auto remembered = working()) routes.push_back(*remembered);
    addOnce(routes, Route{});
    for (auto& name : physicalInterfaces()) addOnce(routes, Route{std::move(name)});
    return routes;
}

}  // namespace

namespace detail {

ChildProcess& processes() {
    ChildProcess* backend = gProcesses.load();
    assert(backend && "Net::install was not called");
    return *backend;
}

InterfaceList& interfaces() {
    InterfaceList* backend = gInterfaces.load();
    assert(backend && "Net::install was not called");
    return *backend;
}

}  // namespace detail

void install(ChildProcess* processes, InterfaceList* interfaces) {
    gProcesses = processes;
    gInterfaces = interfaces;
}

Result request(const std::string& path, const std::optional<std::string>& body) {
    for (const auto& route : candidates()) {
        auto result = curl(path, body, route.interfaceName);
        // Any HTTP answer reaches the service, a 401 or a 500 as much as a 200.
        if (result && result->status != 0) {
            setWorking(route);
            return result;
        }
    }
    return std::nullopt;
}

std::optional<Route> working() {
    std::lock_guard lock(gWorkingMutex);
    return gWorking;
}

void forgetWorking() {
    std::lock_guard lock(gWorkingMutex);
    gWorking.reset();
}

}  // namespace glucolamp::Net
