#pragma once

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
    bool focusPassword = false;  // otherwise the e-mail field has the focus
};

struct SignInAnswer {
    bool signIn = false;  // false: cancelled
    std::string email;
    std::string password;
};

// A modal dialog with an e-mail and a password field; run blocks until it is closed.
class SignInDialog {
public:
    virtual ~SignInDialog() = default;
    // Before the first attempt: the next dialog comes up raised and focused. While one is open
    // (the user started the application again), that one is raised and focused at once.
    virtual void bringToFront() = 0;
    virtual SignInAnswer run(const SignInForm& form) = 0;
};

}  // namespace glucolamp
