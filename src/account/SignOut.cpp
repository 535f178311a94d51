#include "account/SignOut.h"

#include "net/Net.h"

namespace glucolamp {

void signOut(WorkQueue& work, MainQueue& main, std::function<void()> afterwards) {
    work.submit([] { Net::request("/api/v1/auth/logout", std::string("{}")); });
    // A second item, so that the final step is posted only once the request has finished,
    // whatever became of it.
    work.submit([&main, afterwards = std::move(afterwards)] { main.post(afterwards); });
}

}  // namespace glucolamp
