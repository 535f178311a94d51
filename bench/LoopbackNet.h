#pragma once

#include <string>

#include "fake/FakeSecretStore.h"
#include "fake/FakeSettingsStore.h"
#include "linux/SpawnedProcess.h"
#include "linux/SystemInterfaces.h"
#include "net/ServiceClient.h"
#include "settings/Settings.h"
#include "support/SampleService.h"

namespace glucolamp::bench {

// ServiceClient signed in to the sample service on loopback as the request benchmarks measure it: the
// real curl and interface list, settings and keyring in memory.
struct LoopbackNet {
    LoopbackNet(test::SampleService& service, const std::string& token) {
        service.acceptToken(token);
        settings.setUrl(service.url());
        settings.setToken(token);
    }

    fake::FakeSettingsStore store;
    fake::FakeSecretStore secrets;
    SpawnedProcess processes;
    SystemInterfaces interfaces;
    Settings settings{store, secrets};
    ServiceClient net{settings, processes, interfaces};
};

}  // namespace glucolamp::bench
