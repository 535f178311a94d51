#pragma once

#include <functional>

#include "platform/MainQueue.h"
#include "platform/WorkQueue.h"

namespace glucolamp {

// Tells the service that the token is no longer wanted, on the work queue behind whatever is
// queued there (so that request and those before it still carry the token), then runs
// `afterwards` on the main queue. The answer is not looked at: sign-out always completes.
void signOut(WorkQueue& work, MainQueue& main, std::function<void()> afterwards);

}  // namespace glucolamp
