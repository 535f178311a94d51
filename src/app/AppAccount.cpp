#include "account/SignIn.h"
#include "account/SignOut.h"
#include "app/App.h"

// Sign-in and sign-out.
namespace glucolamp {

void App::signIn() {
    if (signingIn_) {  // one dialog at a time: the open one comes forward
        platform_.dialog.bringToFront();
        return;
    }
    signInShown_ = true;
    signingIn_ = true;
    platform_.dialog.bringToFront();
    askToSignIn(SignIn::hint(settings_.url()), settings_.email());
}

void App::askToSignIn(const std::string& message, const std::string& email) {
    platform_.dialog.open(SignIn::form(message, email), [weak = weak_from_this()](const SignInAnswer& answer) {
        if (auto self = weak.lock()) self->signInAnswered(answer);
    });
}

// The request goes to the work queue, behind whatever is queued there, and its result comes
// back to the main queue; meanwhile the dialog shows that it is signing in and every window
// answers.
void App::signInAnswered(const SignInAnswer& answer) {
    if (!signingIn_) return;
    if (!answer.signIn) {
        // Cancelled, also while the request was under way: it stops (its curl is killed) and its
        // answer, should one have come, is neither shown nor stored.
        if (signInRequest_) signInRequest_->cancel();
        signInRequest_.reset();
        endSignIn({});
        return;
    }
    if (signInRequest_) return;  // one request at a time
    // The e-mail as typed goes with the request to the next form: it is stored as well, but a
    // refused write must not swap in an older address for the one the user typed.
    std::string email = SignIn::trimmedEmail(answer.email);
    settings_.setEmail(email);
    std::string body = SignIn::requestBody(email, answer.password);
    auto request = std::make_shared<Cancellable>();
    signInRequest_ = request;
    workThenApply(
        [request, body = std::move(body)](App& app) {
            // The dialog is up only while signed out: the header carries no token, and the
            // keyring is not asked for one.
            return app.net_.requestWithToken({}, SignIn::kPath, body, request.get());
        },
        [request, email = std::move(email)](App& app, ServiceClient::Result result) {
            if (app.signInRequest_ != request) return;  // cancelled meanwhile
            app.signInRequest_.reset();
            app.applySignIn(result, email);
        });
}

void App::applySignIn(const ServiceClient::Result& result, const std::string& email) {
    const SignIn::Verdict verdict = SignIn::judge(result);
    if (!verdict.token) {
        askToSignIn(verdict.message, email);
        return;
    }
    platform_.dialog.close();
    endSignIn(*verdict.token);
}

void App::endSignIn(const std::string& token) {
    signingIn_ = false;
    if (!token.empty()) writeToken(token);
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
// and a poll submitted after a write reads what it wrote.
void App::writeToken(std::string token) {
    workThenApply([token = std::move(token)](App& app) { app.settings_.setToken(token); }, [](App&) {});
}

}  // namespace glucolamp
