#include "app/App.h"

// Sign-in and sign-out.
namespace glucolamp {

void App::showLogin() {
    platform.dialog.activate();
    platform.dialog.run(SignInForm{});  // the sign-in loop lands with the account feature
}
void App::login() {}
void App::logout() {}

}  // namespace glucolamp
