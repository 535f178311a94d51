#include "net/Net.h"

// Placeholder until the transport lands.
namespace glucolamp::Net {
namespace {
ChildProcess* gProcesses = nullptr;
InterfaceList* gInterfaces = nullptr;
}  // namespace
void install(ChildProcess* processes, InterfaceList* interfaces) {
    gProcesses = processes;
    gInterfaces = interfaces;
}
Result request(const std::string&, const std::optional<std::string>&) {
    return std::nullopt;
}
Result curl(const std::string&, const std::optional<std::string>&, const std::optional<std::string>&) {
    return std::nullopt;
}
std::vector<std::string> physicalInterfaces() {
    return {};
}
std::vector<std::string> physicalInterfaces(const std::vector<InterfaceAddress>&) {
    return {};
}
std::optional<Route> working() {
    return std::nullopt;
}
void forgetWorking() {}
void setTransferLimit(int) {}
}  // namespace glucolamp::Net
