#include "alerts/AlertRules.h"
#include "alerts/RateLimit.h"
#include "app/App.h"

// Alert rules, notification delivery and the rate-limit clock.
namespace glucolamp {

void App::checkAlerts() {
    class Effects : public AlertEffects {
    public:
        explicit Effects(App& app) : app_(app) {}
        bool due(const std::string& key, double minutes) override { return app_.due(key, minutes); }
        void notify(const std::string& title, const std::string& body, Urgency urgency) override {
            app_.notify(title, body, false, urgency);
        }

    private:
        App& app_;
    } effects(*this);
    runAlertRules(state_.reading, state_.previousStatus, state_.previousTrend, effects);
}

void App::notify(const std::string& title, const std::string& body, bool force, Urgency urgency) {
    if (!force && !settings_.notify()) return;
    platform_.notifier.post(title, body, urgency);
}

bool App::due(const std::string& key, double minutes) {
    return rateLimitDue(state_.lastNotified, key, minutes, now());
}

}  // namespace glucolamp
