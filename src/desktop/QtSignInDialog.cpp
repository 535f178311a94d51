#include "desktop/QtSignInDialog.h"

#include <QLineEdit>
#include <QTimer>

#include "desktop/SignInWindow.h"

namespace glucolamp {

QtSignInDialog::~QtSignInDialog() {
    delete window_;
}

void QtSignInDialog::bringToFront() {
    activate_ = true;
    if (window_ && window_->isVisible()) {
        window_->raise();
        window_->activateWindow();
    }
}

void QtSignInDialog::open(const SignInForm& form, Answered answered) {
    answered_ = std::move(answered);
    if (window_) {
        window_->showForm(form);
    } else {
        window_ = new SignInWindow(form);
        QObject::connect(window_, &SignInWindow::signInChosen, window_, [this] {
            if (!answered_) return;
            const SignInAnswer answer{true, window_->emailField().text().toStdString(),
                                      window_->passwordField().text().toStdString()};
            // A copy: what it calls may open the next form, which replaces the callback.
            const Answered answered = answered_;
            answered(answer);
        });
        // The window has hidden itself.
        QObject::connect(window_, &QDialog::rejected, window_, [this] {
            const Answered answered = std::move(answered_);
            answered_ = nullptr;
            if (answered) answered(SignInAnswer{});
        });
    }
    window_->show();
    if (activate_) {
        // Raised once it is on screen: a tray application has no active window to hand over from.
        QTimer::singleShot(0, window_, [window = window_] {
            window->raise();
            window->activateWindow();
        });
    }
}

void QtSignInDialog::close() {
    answered_ = nullptr;
    if (window_) window_->hide();
}

}  // namespace glucolamp
