#include "app/App.h"
#include "app/PollDecision.h"
#include "reading/DisplayState.h"
#include "reading/StatusTexts.h"

// The poll of the current reading and the status display.
namespace glucolamp {
namespace {

std::optional<PollAnswer> answerOf(const ServiceClient::Result& result) {
    if (!result) return std::nullopt;
    return PollAnswer{result->status, result->body};
}

}  // namespace

// The keyring is read on the work queue, together with the request it gives the token for, so
// that a stalled keyring never holds the main thread and a token removed or changed outside the
// application is seen at the next poll.
void App::poll() {
    if (state_.polling) return;
    state_.polling = true;
    workThenApply(
        [](App& app) {
            const Settings::TokenRead read = app.settings_.readToken();
            PollReport report{read.answer, !read.token.empty(), std::nullopt};
            if (report.hadToken) report.answer = app.net_.requestWithToken(read.token, "/api/v1/current");
            return report;
        },
        [](App& app, PollReport report) { app.applyPoll(report); });
}

void App::learnSignedIn(KeyringAnswer keyring, bool hadToken) {
    // A keyring that has not answered (slow, hung, a prompt still open), with no token known
    // from an earlier read, says nothing: the state stays, "not known yet" included. Every other
    // answer says whether a token is stored; no Secret Service on the bus at all is an answer too.
    if (!hadToken && (keyring == KeyringAnswer::NoAnswer || keyring == KeyringAnswer::Prompting)) return;
    state_.signedIn = hadToken;
}

// A read while the prompt is open joins it (no second prompt) and answers at once, so the next
// one comes soon: "allow" signs in within seconds, "deny" shows the sign-in dialog as soon.
void App::recheckWhilePrompting() {
    if (promptRecheckPosted_) return;
    promptRecheckPosted_ = true;
    platform_.main.postAfter(kPromptRecheckSeconds, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->promptRecheckPosted_ = false;
            self->poll();
        }
    });
}

// On the main thread, in the order the polls were submitted.
void App::applyPoll(const PollReport& report) {
    state_.polling = false;
    const bool wasKnown = state_.signedIn.has_value();
    learnSignedIn(report.keyring, report.hadToken);
    if (report.keyring == KeyringAnswer::Prompting) {
        // Nothing was learnt and nothing asked of the service: nothing to draw either (the redraw
        // timer keeps the age and the grey), so that the rechecks every few seconds print no lines.
        recheckWhilePrompting();
        return;
    }
    if (!report.answer) {
        // No request: no token, or none known yet.
        if (!wasKnown && state_.signedIn == false && !signInShown_) {
            // The keyring's first answer says no token is stored: the sign-in dialog, once, as
            // at the start of a signed-out run; the status stays as it is while it is open, and
            // the poll after it draws the outcome. Posted, so that it does not open inside this
            // handler.
            platform_.main.post([weak = weak_from_this()] {
                if (auto self = weak.lock(); self && !self->signInShown_) self->signIn();
            });
            return;
        }
        if (state_.signedIn == false) {
            state_.reading = Reading{};
            state_.lastError = kSignInNeeded;
        }
        render();
        return;
    }
    const ServiceClient::Result& result = *report.answer;
    if (const auto delay = backOnlineRetry_.pollEnded(result.has_value())) {
        platform_.main.postAfter(*delay, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->poll();
        });
    }
    PollDecision decision = decidePoll(state_.reading, answerOf(result), now());
    // A measurement of its own time, trusted or not: a service stuck on one "ts" brings no new
    // data. Without a "ts" every accepted answer counts as new.
    if (decision.checkAlerts && (!decision.reading->ts || decision.reading->ts != state_.reading.ts))
        noDataAlarm_.measurementArrived(now());
    if (decision.reading) state_.reading = std::move(*decision.reading);
    if (decision.deleteToken) {
        writeToken("");
        state_.signedIn = false;
    }
    if (decision.checkAlerts) checkAlerts();
    if (decision.answeredWell) state_.lastGoodAnswer = now();
    state_.lastError = std::move(decision.lastError);
    render();
    checkTimedAlarms();
}

void App::refresh() {
    poll();
}

void App::backOnline() {
    backOnlineRetry_.backOnline();
    poll();
}

void App::render() {
    const std::string title = shortText(state_.reading, now());
    const std::string tooltip = statusText();
    const DisplayState display = displayState(state_.reading, state_.lastGoodAnswer, now());
    platform_.item.setPlainTitle(plainTitle(state_.reading, display, state_.lastGoodAnswer, now()));
    platform_.item.setTitle(title, titleStyle(display));
    platform_.item.setTooltip(tooltip);
    badge_.setReading(title, display);
    badge_.setTooltip(tooltip);
    trayChanged();  // noticed at the latest here, where a front end cannot tell at once
}

// The state in words: the tooltip, and the menu's first row.
std::string App::statusText() const {
    return tooltip(state_.reading, state_.lastGoodAnswer, state_.lastError, now());
}

}  // namespace glucolamp
