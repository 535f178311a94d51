#pragma once

#include <functional>
#include <string>

namespace glucolamp {

struct SignInForm {
    std::string title;
    std::string message;  // the hint, or why the last attempt failed
    std::string email;
    std::string emailPlaceholder;
    std::string passwordPlaceholder;
    std::string signInButton;
    std::string cancelButton;
    std::string signingIn;       // shown in place of the message while the request is under way
    bool focusPassword = false;  // otherwise the e-mail field has the focus
};

struct SignInAnswer {
    bool signIn = false;  // false: cancelled
    std::string email;
    std::string password;
};

// The sign-in dialog with an e-mail and a password field, one attempt's form at a time.
//
// open() shows a form (in place of the one shown, if any) and returns; `answered` runs on the
// main thread when the user answers: it may run before open() returns (a terminal asks there
// and then). A sign-in answer leaves the dialog up, its fields and its sign-in button disabled
// and `signingIn` in place of the message, until the next open() or close(); a cancel there (the
// cancel button, Escape, closing the window) closes it and answers once more, as a cancel.
class SignInDialog {
public:
    using Answered = std::function<void(const SignInAnswer&)>;

    virtual ~SignInDialog() = default;
    // Before the first attempt: the next dialog comes up raised and focused. While one is open
    // (the user started the application again), that one is raised and focused at once.
    virtual void bringToFront() = 0;
    virtual void open(const SignInForm& form, Answered answered) = 0;
    // Takes the dialog off the screen without an answer.
    virtual void close() = 0;
};

}  // namespace glucolamp
