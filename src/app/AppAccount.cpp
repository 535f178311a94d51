#include "account/SignIn.h"
#include "account/SignOut.h"
#include "app/App.h"

// Sign-in and sign-out.
namespace glucolamp {

void App::showSignIn() {
    signInShown_ = true;
    SignIn(platform_.dialog, settings_, net_).run();
}

void App::signIn() {
    showSignIn();
    poll();  // signed in: the poll starts at once; cancelled: it shows the signed-out text
}

void App::signOut() {
    signOutOfService(net_, platform_.work, platform_.main, [self = shared_from_this()] {
        self->settings_.setToken("");
        self->state_.signedIn = false;
        self->poll();
    });
}

}  // namespace glucolamp
