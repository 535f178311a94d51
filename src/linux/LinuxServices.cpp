#include "linux/LinuxServices.h"

#include <system_error>

namespace glucolamp {

LinuxServices::~LinuxServices() {
    // A request still running uses the services below; let it finish before they go.
    work.shutdown();
}

void LinuxServices::stopWork() {
    processes.stopAll();
    secrets.giveUp();
    work.shutdown();
}

std::filesystem::path LinuxServices::ownExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("glucolamp") : path;
}

}  // namespace glucolamp
