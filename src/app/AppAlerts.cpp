/*
 * Two paths lead to an alert. checkAlerts() runs the rules on the reading just applied, with due()
 * as their rate limit; checkTimedAlarms() works from the clock, so it can fire when no reading
 * arrives. Both respect the notification switch, which only a forced notify() passes.
 */
#include "alerts/AlertRules.h"
#include "alerts/RateLimit.h"
#include "app/App.h"
#include "reading/DisplayState.h"
#include "reading/StatusWords.h"

// Alerts: their rules, the notifications and sounds, the rate-limit clock.
namespace glucolamp {

void App::checkAlerts() {
    class Effects : public AlertEffects {
    public:
        explicit Effects(App& app) : app_(app) {}
        bool due(const std::string& key, double minutes) override { return app_.due(key, minutes); }
        void notify(const Notification& notification) override { app_.notify(notification, false); }

    private:
        App& app_;
    } effects(*this);
    runAlertRules(state_.reading, state_.previousStatus, state_.previousTrend, effects);
}

void App::notify(const Notification& notification, bool force) {
    if (!force && !settings_.notify()) return;
    platform_.notifier.post(notification);
    // Reached only after posting: with notifications off, an unforced urgent alert is not counted
    // as sounded.
    if (notification.sound == AlertSound::Urgent) urgentRepeat_.sounded(now());
}

void App::checkTimedAlarms() {
    // Every 15 s: the settings file is read only for an alarm that may be due.
    const bool urgentLow = canonical(state_.reading.status) == words::kUrgentLow;
    const double repeatMinutes = urgentLow ? settings_.urgentRepeatMinutes() : 0;
    // due() is asked before the switch, so urgentRepeat_ is also told of the state while
    // notifications are off.
    if (urgentRepeat_.due(urgentLow, repeatMinutes, now()) && settings_.notify())
        platform_.sounds.play(AlertSound::Urgent);
    // Sign-in not known yet counts as signed out here.
    const bool signedIn = state_.signedIn.value_or(false);
    const bool serviceAnswers = now() - state_.lastGoodAnswer <= kStaleAfterSeconds;
    const double noDataMinutes = signedIn ? settings_.noDataAlertMinutes() : 0;
    if (auto alarm = noDataAlarm_.check(signedIn, serviceAnswers, noDataMinutes, now())) notify(*alarm, false);
}

bool App::due(const std::string& key, double minutes) {
    return rateLimitDue(state_.lastNotified, key, minutes, now());
}

void App::toggleNotify() {
    settings_.setNotify(!settings_.notify());
}

}  // namespace glucolamp
