#include "linux/XdgBrowser.h"

#include <thread>

#include "linux/Spawn.h"

namespace glucolamp {

void XdgBrowser::open(const std::string& url) {
    if (url.empty() || url.front() == '-') return;
    Spawn::Request request;
    request.args = {"xdg-open", url};
    request.searchPath = true;
    request.input = Spawn::kNull;
    request.output = Spawn::kNull;
    request.newSession = true;
    const auto child = Spawn::start(request);
    if (!child) return;
    std::thread([pid = *child] { Spawn::waitFor(pid); }).detach();
}

}  // namespace glucolamp
