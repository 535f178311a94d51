#pragma once

#include <functional>

#include "platform/Queues.h"

namespace glucolamp {

class ServiceClient;

// Tells the service that the token is no longer wanted, on the work queue behind whatever is
// queued there (so that request and those before it still carry the token), then runs
// `afterwards` on the main queue. The answer is not looked at: sign-out always completes.
// `net` must live until `afterwards` has run.
void signOutOfService(ServiceClient& net, WorkQueue& work, MainQueue& main, std::function<void()> afterwards);

}  // namespace glucolamp
