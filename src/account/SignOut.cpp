#include "account/SignOut.h"

#include "net/ServiceClient.h"

namespace glucolamp {

void signOutOfService(ServiceClient& net, WorkQueue& work, MainQueue& main, std::function<void()> afterwards) {
    // The second item below holds what `afterwards` holds until this one has run.
    work.submit([&net] { net.request("/api/v1/auth/logout", std::string("{}")); });
    // A second item, so that the final step is posted only once the request has finished,
    // whatever became of it.
    work.submit([&main, afterwards = std::move(afterwards)] { main.post(afterwards); });
}

}  // namespace glucolamp
