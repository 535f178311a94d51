#include "alerts/AlertRules.h"
#include "alerts/RateLimit.h"
#include "app/App.h"
#include "settings/Settings.h"

// Alert rules, notification delivery and the rate-limit clock.
namespace glucolamp {
namespace {

class AppAlertEffects : public AlertEffects {
public:
    explicit AppAlertEffects(App& app) : app_(app) {}
    bool due(const std::string& key, double minutes) override { return app_.due(key, minutes); }
    void notify(const std::string& title, const std::string& body, Urgency urgency) override {
        app_.notify(title, body, false, urgency);
    }

private:
    App& app_;
};

}  // namespace

void App::checkAlerts() {
    AppAlertEffects effects(*this);
    runAlertRules(data, prevStatus, prevTrend, effects);
}

void App::notify(const std::string& title, const std::string& body, bool force, Urgency urgency) {
    if (!force && !Settings::notify()) return;
    platform.notifier.post(title, body, urgency);
}

bool App::due(const std::string& key, double minutes) {
    return rateLimitDue(lastNotified, key, minutes, now());
}

}  // namespace glucolamp
