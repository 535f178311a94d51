#pragma once

#include "platform/SignInDialog.h"

namespace glucolamp {

class SignInWindow;

// The sign-in dialog as a modal QDialog (SignInWindow), built afresh for every attempt.
// Supports: the title, the message, the e-mail and password fields with their placeholders,
// the two buttons (Enter presses the sign-in one, Escape cancels), the focus rule; run blocks
// in a nested event loop (timers keep firing) until the dialog closes; closing the window
// counts as cancel. bringToFront() makes the next dialog come up raised and active, and raises
// and activates the open one at once.
// Does not support: an icon or alert style.
class QtSignInDialog : public SignInDialog {
public:
    void bringToFront() override;
    SignInAnswer run(const SignInForm& form) override;

private:
    bool activate_ = false;
    SignInWindow* open_ = nullptr;  // while run() shows it
};

}  // namespace glucolamp
