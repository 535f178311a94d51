#include "app/App.h"

// Alert rules, notification delivery and the rate-limit clock.
namespace glucolamp {

void App::checkAlerts() {}
void App::notify(const std::string&, const std::string&, bool) {}
bool App::due(const std::string&, double) {
    return false;
}

}  // namespace glucolamp
