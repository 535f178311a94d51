/*
 * Assembles the platform from the fakes, using a real backend wherever the test passed a pointer,
 * and drives or empties the fake queues.
 */
#include "fake/FakePlatform.h"

namespace glucolamp::fake {

FakePlatform::FakePlatform(RealBackends real)
    : platform{clock,
               main,
               real.work ? *real.work : work,
               item,
               menu,
               badgeWindow,
               calendar,
               dialog,
               notifier,
               sounds,
               autostart,
               browser,
               application,
               real.settingsStore ? *real.settingsStore : settingsStore,
               real.secrets ? *real.secrets : secrets,
               real.processes ? *real.processes : processes,
               interfaces} {}

FakePlatform::~FakePlatform() {
    work.dropAll();
    main.dropAll();
}

void FakePlatform::settle() {
    for (;;) {
        // Work may post to the main queue and the other way round, so rounds repeat until one runs
        // nothing.
        const int ran = work.runAll() + main.runPending();
        if (ran == 0) return;
    }
}

}  // namespace glucolamp::fake
