#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "fake/Trace.h"
#include "platform/SignInDialog.h"

namespace glucolamp::fake {

// Answers each form from a queue before open() returns, as a terminal does; with the queue
// empty the user cancels. A sign-in answer leaves it open and signing in, where cancel() plays
// the user's cancel.
class FakeSignInDialog : public SignInDialog {
public:
    explicit FakeSignInDialog(Trace& trace) : trace_(trace) {}
    void bringToFront() override {
        ++activations;
        trace_.push_back("dialog.bringToFront");
    }
    void open(const SignInForm& form, Answered onAnswer) override {
        trace_.push_back("dialog.open");
        forms.push_back(form);
        answered_ = std::move(onAnswer);
        isOpen = true;
        signingIn = false;
        if (whileOpen) whileOpen();
        if (!isOpen) return;  // whileOpen closed or cancelled it
        if (answers.empty()) {
            cancel();
            return;
        }
        auto answer = answers.front();
        answers.pop_front();
        if (!answer.signIn) {
            cancel();
            return;
        }
        signingIn = true;
        const Answered answered = answered_;  // what it calls may open the next form
        answered(answer);
    }
    void close() override {
        trace_.push_back("dialog.close");
        isOpen = false;
        signingIn = false;
        answered_ = nullptr;
    }

    // The user cancels the open dialog (the cancel button, Escape, closing it).
    void cancel() {
        if (!isOpen) return;
        isOpen = false;
        signingIn = false;
        Answered answered = std::move(answered_);
        answered_ = nullptr;
        if (answered) answered(SignInAnswer{});
    }

    void queueSignIn(std::string email, std::string password) {
        answers.push_back(SignInAnswer{true, std::move(email), std::move(password)});
    }
    void queueCancel() { answers.push_back(SignInAnswer{}); }

    std::deque<SignInAnswer> answers;
    std::vector<SignInForm> forms;
    std::function<void()> whileOpen;
    int activations = 0;
    bool isOpen = false;
    bool signingIn = false;  // answered with sign-in, and neither closed nor given a new form

private:
    Trace& trace_;
    Answered answered_;
};

}  // namespace glucolamp::fake
