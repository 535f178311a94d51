#include "app/App.h"
#include "reading/DisplayState.h"
#include "reading/PollDecision.h"
#include "reading/StatusTexts.h"

// The poll of the current reading and the status display.
namespace glucolamp {
namespace {

std::optional<PollAnswer> answerOf(const Net::Result& result) {
    if (!result) return std::nullopt;
    return PollAnswer{result->status, result->body};
}

}  // namespace

void App::poll() {
    if (state_.polling) return;
    if (settings_.token().empty()) {
        state_.reading = Reading{};
        state_.lastError = kSignInNeeded;
        render();
        return;
    }
    state_.polling = true;
    platform_.work.submit([self = shared_from_this()]() mutable {
        auto result = self->net_.request("/api/v1/current");
        // The App travels on to the main queue, so its last reference never drops on the worker.
        MainQueue& main = self->platform_.main;
        main.post([self = std::move(self), result = std::move(result)] { self->applyPoll(result); });
    });
}

// On the main thread, in the order the polls were submitted.
void App::applyPoll(const Net::Result& result) {
    state_.polling = false;
    if (const auto delay = wakeRetry_.pollEnded(result.has_value())) {
        platform_.main.postAfter(*delay, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->poll();
        });
    }
    PollDecision decision = decidePoll(state_.reading, answerOf(result));
    if (decision.reading) state_.reading = std::move(*decision.reading);
    if (decision.deleteToken) settings_.setToken("");
    if (decision.checkAlerts) checkAlerts();
    if (decision.answeredWell) state_.lastGoodAnswer = now();
    state_.lastError = std::move(decision.lastError);
    render();
}

void App::wokeUp() {
    wakeRetry_.woke();
    poll();
}

void App::render() {
    const std::string title = shortText(state_.reading, now());
    const std::string tooltip = statusText();
    const DisplayState display = displayState(state_.reading, state_.lastGoodAnswer, now());
    platform_.item.setTitle(title, titleStyle(display));
    platform_.item.setTooltip(tooltip);
    const BadgeColors colors = badgeColors(display);
    badge_.setReading(title, colors.background, colors.text);
    badge_.setTooltip(tooltip);
    trayChanged();  // noticed at the latest here, where a front end cannot tell at once
}

// The state in words: the tooltip, and the menu's first row.
std::string App::statusText() const {
    return tooltip(state_.reading, state_.lastGoodAnswer, state_.lastError, now());
}

}  // namespace glucolamp
