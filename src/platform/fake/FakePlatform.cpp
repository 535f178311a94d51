/*
 * Connects the fakes to Settings and Net for as long as the platform object lives, and drains its
 * two queues on demand.
 */
#include "platform/fake/FakePlatform.h"

#include "net/Net.h"
#include "settings/Settings.h"

namespace glucolamp::fake {

FakePlatform::FakePlatform() {
    Settings::install(&defaults, &secrets);
    Net::install(&processes, &interfaces);
    Net::forgetWorking();
}

FakePlatform::~FakePlatform() {
    // The installed pointers lead to members, so they are withdrawn before those are destroyed.
    Settings::install(nullptr, nullptr);
    Net::install(nullptr, nullptr);
}

void FakePlatform::settle() {
    for (;;) {
        const int ran = work.runAll() + main.runPending();
        if (ran == 0) return;
    }
}

}  // namespace glucolamp::fake
