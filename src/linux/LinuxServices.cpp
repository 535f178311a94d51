#include "linux/LinuxServices.h"

#include <system_error>

#include "net/Net.h"
#include "settings/Settings.h"

namespace glucolamp {

LinuxServices::LinuxServices() {
    Settings::install(&defaults, &secrets);
    Net::install(&processes, &interfaces);
}

LinuxServices::~LinuxServices() {
    // A request still running uses the backends below; let it finish before they go.
    work.shutdown();
    Settings::install(nullptr, nullptr);
    Net::install(nullptr, nullptr);
}

std::filesystem::path LinuxServices::ownExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("glucolamp") : path;
}

}  // namespace glucolamp
