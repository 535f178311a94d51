#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "alerts/NoDataAlarm.h"
#include "alerts/UrgentRepeat.h"
#include "app/BackOnlineRetry.h"
#include "badge/Badge.h"
#include "chart/Chart.h"
#include "net/ServiceClient.h"
#include "platform/Platform.h"
#include "reading/Reading.h"
#include "settings/Settings.h"

namespace glucolamp {

// The application's run-time state. Read and written on the main thread only.
struct AppState {
    Reading reading;                         // the current reading; empty when there is none
    Time lastGoodAnswer = kNever;            // when the service last answered a poll well
    std::string lastError = "подключение…";  // why there is no reading, in the status text
    bool polling = false;                    // a poll is on its way
    // Whether a token is stored, as the keyring last said; nothing before its first answer
    // (the menu then offers to sign in, the status says "подключение…").
    std::optional<bool> signedIn;
    std::optional<std::string> previousStatus;  // what the alert rules saw last
    std::optional<std::string> previousTrend;
    std::map<std::string, Time> lastNotified;  // each alert's rate-limit clock
};

// The application: it owns the run-time state, the settings, the connection to the service and
// the views, runs the start-up sequence, and is where the timers, the menu, the chart and the
// badge lead. One per process, made before the event loop starts. Work-queue tasks hold it
// strongly, timers and callbacks weakly.
// A file per thing it drives, its commands with it: AppStatus, AppBadge, AppAlerts, AppHistory, AppAccount, AppMenu.
class App : public std::enable_shared_from_this<App> {
public:
    static std::shared_ptr<App> create(Platform& platform, CurlOptions curl = {});
    ~App();

    // The start-up sequence, once the event loop runs: wires the views, shows the badge, draws
    // the status, polls and starts the timers. The poll reads the keyring off the main thread;
    // when its answer is that no token is stored, the sign-in dialog follows.
    void start();

    // Before every opening of the status menu: rebuilds it.
    void rebuildMenu();
    // A menu item was chosen.
    void perform(Command command);
    // The status menu's rows as the state and the settings are now, for a front end that shows
    // them elsewhere too (a host's own menu); no history load.
    std::vector<MenuItem> menuRows();

    // Commands.
    void toggleNotify();
    void toggleBadge();
    void toggleLock();
    void refresh();
    void openAccountPage();
    void signIn();
    void signOut();
    void quit();
    void toggleLaunchAtLogin();

    // The machine woke from sleep or the network came back: a poll at once, and one more a few
    // seconds later if that one gets no answer.
    void backOnline();
    // A tray that shows the status item came or went: the badge is placed again.
    void trayChanged();
    // The user started the application again while it runs: the sign-in dialog when signed
    // out (the open one raised, never a second), otherwise the status menu, under the badge
    // when the badge is on screen, else at the status item. Before start() it waits for it.
    void activate();

    // What the front ends host and feed events to.
    Chart& chart() { return chart_; }
    Badge& badge() { return badge_; }
    // A read-only view of the state.
    const AppState& state() const { return state_; }

    // How soon the keyring is read again while it asks the user (unlock, or allow access), so
    // that the answer counts at once rather than at the next poll.
    static constexpr double kPromptRecheckSeconds = 2;

private:
    explicit App(Platform& platform, CurlOptions curl);
    Time now() const { return platform_.clock.now(); }

    // What a poll's work brings back: what the keyring said and, when there was a token to
    // send, the service's answer.
    struct PollReport {
        KeyringAnswer keyring = KeyringAnswer::NoAnswer;
        bool hadToken = false;
        std::optional<ServiceClient::Result> answer;  // nothing: no request was made
    };

    // Runs work(App&) on the work queue and then apply(App&, what work returned, if anything) on
    // the main queue. The App travels with them, so its last reference never drops on the worker.
    template <class Work, class Apply>
    void workThenApply(Work work, Apply apply);

    void poll();
    void applyPoll(const PollReport& report);
    // Takes in what a keyring read said about the token.
    void learnSignedIn(KeyringAnswer keyring, bool hadToken);
    // While the keyring shows its prompt, polls again in kPromptRecheckSeconds.
    void recheckWhilePrompting();
    // Stores the token in the keyring, or removes it when empty, on the work queue.
    void writeToken(std::string token);
    void render();
    std::string statusText() const;
    void loadHistory();
    // The sign-in dialog loop: a form with the message, the answer's request on the work queue,
    // its result judged on the main thread (a new form with the reason, or the token stored).
    void askToSignIn(const std::string& message, const std::string& email);
    void signInAnswered(const SignInAnswer& answer);
    void applySignIn(const ServiceClient::Result& result, const std::string& email);
    // The dialog is gone: the token (none when cancelled) is stored and the poll follows.
    void endSignIn(const std::string& token);
    // Rebuilds the menu and pops it up just under the badge's left corner.
    void popUpMenuUnderBadge();
    void checkAlerts();
    // The alarms that follow the clock rather than a reading: the urgent low's repeated sound
    // and the no-data alarm. After every poll and every redraw.
    void checkTimedAlarms();
    void notify(const Notification& notification, bool force);
    bool due(const std::string& key, double minutes);
    // Shows or hides the badge as the setting says, or shows it when no tray shows the item.
    void placeBadge();
    // Appends one action item to the menu.
    void add(const std::string& title, Command command, bool checked = false, bool enabled = true);

    // A copy: the front end's own Platform value may go before the last task holding the App.
    const Platform platform_;
    Settings settings_;
    ServiceClient net_;
    Chart chart_;
    Badge badge_;
    AppState state_;
    BackOnlineRetry backOnlineRetry_;
    UrgentRepeat urgentRepeat_;
    NoDataAlarm noDataAlarm_;
    std::optional<bool> badgeOnScreen_;  // what placeBadge last did; nothing before the start
    bool signInShown_ = false;           // the sign-in dialog has been open in this run
    bool signingIn_ = false;             // the sign-in dialog is open now
    // The sign-in request under way; cancelling it stops it.
    std::shared_ptr<Cancellable> signInRequest_;
    bool activateAfterStart_ = false;
    bool promptRecheckPosted_ = false;
};

template <class Work, class Apply>
void App::workThenApply(Work work, Apply apply) {
    platform_.work.submit([self = shared_from_this(), work = std::move(work), apply = std::move(apply)]() mutable {
        MainQueue& main = self->platform_.main;
        if constexpr (std::is_void_v<decltype(work(*self))>) {
            work(*self);
            main.post([self = std::move(self), apply = std::move(apply)]() mutable { apply(*self); });
        } else {
            auto result = work(*self);
            main.post([self = std::move(self), apply = std::move(apply), result = std::move(result)]() mutable {
                apply(*self, std::move(result));
            });
        }
    });
}

}  // namespace glucolamp
