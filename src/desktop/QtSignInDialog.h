#pragma once

#include "platform/SignInDialog.h"

namespace glucolamp {

class SignInWindow;

// The sign-in dialog as one SignInWindow, made at the first opening, shown without modality and
// kept for every later form (a failure's form comes up where the last one was).
// Supports: the title, the message, the e-mail and password fields with their placeholders,
// the two buttons (Enter presses the sign-in one, Escape cancels), the focus rule, the
// signing-in state; closing the window counts as cancel. bringToFront() makes the next dialog
// come up raised and active, and raises and activates the open one at once.
// Does not support: an icon or alert style.
class QtSignInDialog : public SignInDialog {
public:
    QtSignInDialog() = default;
    ~QtSignInDialog() override;
    QtSignInDialog(const QtSignInDialog&) = delete;
    QtSignInDialog& operator=(const QtSignInDialog&) = delete;

    void bringToFront() override;
    void open(const SignInForm& form, Answered answered) override;
    void close() override;

private:
    bool activate_ = false;
    SignInWindow* window_ = nullptr;
    Answered answered_;  // while the dialog is up
};

}  // namespace glucolamp
