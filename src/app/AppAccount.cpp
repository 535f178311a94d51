#include "account/SignIn.h"
#include "account/SignOut.h"
#include "app/App.h"

// Sign-in and sign-out.
namespace glucolamp {

void App::showSignIn() {
    signInShown_ = true;
    signingIn_ = true;
    const std::string token = SignIn(platform_.dialog, settings_, net_).run();
    signingIn_ = false;
    if (!token.empty()) writeToken(token);
}

void App::signIn() {
    showSignIn();
    poll();  // signed in: the poll starts at once; cancelled: it shows the signed-out text
}

void App::signOut() {
    // The token goes once the request has carried it (and every request queued before).
    signOutOfService(net_, platform_.work, platform_.main, [self = shared_from_this()] {
        self->state_.signedIn = false;
        self->writeToken("");
        self->poll();
    });
}

// On the work queue, in order with the polls' reads there: a stalled keyring holds no window,
// and a poll submitted after a write reads what it wrote. The App travels back to the main
// queue, so that its last reference never drops on the worker.
void App::writeToken(std::string token) {
    platform_.work.submit([self = shared_from_this(), token = std::move(token)]() mutable {
        self->settings_.setToken(token);
        MainQueue& main = self->platform_.main;
        main.post([self = std::move(self)] {});
    });
}

}  // namespace glucolamp
