/*
 * Waits for the quit signals on a dedicated thread and reports each through a callback, until the
 * destructor wakes that thread and joins it.
 */
#include "desktop/QuitSignals.h"

#include <csignal>

namespace glucolamp {
namespace {

sigset_t quitSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
    return set;
}

}  // namespace

void QuitSignals::blockInEveryThread() {
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignals::QuitSignals(std::function<void()> onSignal)
    : thread_([this, onSignal = std::move(onSignal)] {
          const sigset_t set = quitSignals();
          for (;;) {
              int received = 0;
              // sigwait takes a pending signal, which stays pending only while it is blocked;
              // unblocked, its default action would end the process.
              if (sigwait(&set, &received) != 0) continue;
              if (stopping_) return;
              onSignal();
          }
      }) {}

QuitSignals::~QuitSignals() {
    // Set before the wake-up signal, so that the thread returns instead of reporting it as a
    // request to quit.
    stopping_ = true;
    pthread_kill(thread_.native_handle(), SIGTERM);  // taken by its own sigwait
    thread_.join();
}

}  // namespace glucolamp
