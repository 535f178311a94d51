#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "fake/Trace.h"
#include "platform/SignInDialog.h"

namespace glucolamp::fake {

// Answers from a queue; with the queue empty the user cancels.
class FakeSignInDialog : public SignInDialog {
public:
    explicit FakeSignInDialog(Trace& trace) : trace_(trace) {}
    void bringToFront() override {
        ++activations;
        trace_.push_back("dialog.bringToFront");
    }
    SignInAnswer run(const SignInForm& form) override {
        trace_.push_back("dialog.run");
        forms.push_back(form);
        if (whileOpen) whileOpen();
        if (answers.empty()) return SignInAnswer{};
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void queueSignIn(std::string email, std::string password) {
        answers.push_back(SignInAnswer{true, std::move(email), std::move(password)});
    }
    void queueCancel() { answers.push_back(SignInAnswer{}); }

    std::deque<SignInAnswer> answers;
    std::vector<SignInForm> forms;
    std::function<void()> whileOpen;
    int activations = 0;

private:
    Trace& trace_;
};

}  // namespace glucolamp::fake
