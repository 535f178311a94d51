#pragma once

#include <string>

#include "platform/SignInDialog.h"

namespace glucolamp {

// The sign-in dialog as prompts on the controlling terminal: the title, the message, the
// e-mail (Enter keeps the one shown in brackets), the password with echo off. The terminal's
// settings are restored on every way out, Ctrl-C and SIGTERM included; such a signal cancels
// the dialog and is then raised again for the process's own handling.
// The prompts are answered before open() returns, holding the event loop meanwhile; a sign-in
// answer then prints the signing-in text.
// Supports: a terminal on standard input, in the foreground. Without one (a status bar runs us,
// a background job) it answers as a cancelled dialog, at once. Ctrl-D at a prompt cancels.
// Does not: edit a pre-filled e-mail in place, show the focus (both fields are always asked),
// cancel while signing in (Ctrl-C then ends the program).
class TerminalSignInDialog : public SignInDialog {
public:
    // inputFd decides whether there is a terminal; the prompts go to terminalPath.
    explicit TerminalSignInDialog(int inputFd = 0, std::string terminalPath = "/dev/tty");

    void bringToFront() override {}
    void open(const SignInForm& form, Answered answered) override;
    void close() override {}

    // A text as it may be written to a terminal: control characters become '?', so a stored
    // value cannot move the cursor or retitle the window.
    static std::string printable(const std::string& text);

private:
    // One form's prompts and what was typed.
    SignInAnswer ask(const SignInForm& form);
    void writeToTerminal(const std::string& text) const;

    int inputFd_;
    std::string terminalPath_;
};

}  // namespace glucolamp
