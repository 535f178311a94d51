#include "app/App.h"
#include "net/Net.h"
#include "reading/DisplayState.h"
#include "reading/PollDecision.h"
#include "reading/StatusTexts.h"
#include "settings/Settings.h"

// The poll of the current reading and the status display.
namespace glucolamp {
namespace {

std::optional<PollAnswer> answerOf(const Net::Result& result) {
    if (!result) return std::nullopt;
    return PollAnswer{result->status, result->body};
}

// On the main thread, in the order the polls were submitted.
void applyPoll(App& app, const Net::Result& result) {
    app.fetching = false;
    PollDecision decision = decidePoll(app.data, answerOf(result));
    if (decision.data) app.data = std::move(*decision.data);
    if (decision.deleteToken) Settings::setToken("");
    if (decision.checkAlerts) app.checkAlerts();
    if (decision.answeredWell) app.lastOk = app.platform.clock.now();
    app.lastError = std::move(decision.lastError);
    app.render();
}

}  // namespace

void App::fetch() {
    if (fetching) return;
    if (Settings::token().empty()) {
        data.clear();
        lastError = kSignInNeeded;
        render();
        return;
    }
    fetching = true;
    queue.submit([self = shared_from_this()]() mutable {
        auto result = Net::request("/api/v1/current");
        // The App travels on to the main queue, so its last reference never drops on the worker.
        MainQueue& main = self->platform.main;
        main.post([self = std::move(self), result = std::move(result)] { applyPoll(*self, result); });
    });
}

void App::render() {
    const std::string title = shortText();
    const DisplayState state = displayState(data, lastOk, now());
    item.setTitle(title, titleStyle(state));
    item.setTooltip(tooltip());
    const PanelColors colors = panelColors(state);
    panel.show(title, colors.background, colors.text);
    panel.setTooltip(tooltip());
    if (panelOnScreen) placePanel();  // a tray host came or went
}

std::string App::shortText() const {
    return glucolamp::shortText(data, now());
}

std::string App::tooltip() const {
    return glucolamp::tooltip(data, lastOk, lastError, now());
}

std::optional<std::int64_t> App::measurementAge(Time at) const {
    return glucolamp::measurementAge(data, at);
}

}  // namespace glucolamp
