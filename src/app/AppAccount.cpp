#include "account/SignIn.h"
#include "account/SignOut.h"
#include "app/App.h"
#include "settings/Settings.h"

// Sign-in and sign-out.
namespace glucolamp {

void App::showLogin() {
    SignIn(platform.dialog).run();
}

void App::login() {
    showLogin();
    fetch();  // signed in: the poll starts at once; cancelled: it shows the signed-out text
}

void App::logout() {
    signOut(queue, platform.main, [self = shared_from_this()] {
        Settings::setToken("");
        self->fetch();
    });
}

}  // namespace glucolamp
