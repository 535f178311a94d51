#include "desktop/QtSignInDialog.h"

#include <QLineEdit>
#include <QTimer>

#include "desktop/SignInWindow.h"

namespace glucolamp {

void QtSignInDialog::bringToFront() {
    activate_ = true;
    if (open_) {
        open_->raise();
        open_->activateWindow();
    }
}

SignInAnswer QtSignInDialog::run(const SignInForm& form) {
    SignInWindow window(form);
    window.setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (activate_) {
        // Raise it once it is on screen: a tray application has no active window to hand over from.
        QTimer::singleShot(0, &window, [&window] {
            window.raise();
            window.activateWindow();
        });
    }
    open_ = &window;
    const bool signIn = window.exec() == QDialog::Accepted;
    open_ = nullptr;
    SignInAnswer answer;
    answer.signIn = signIn;
    if (signIn) {
        answer.email = window.emailField().text().toStdString();
        answer.password = window.passwordField().text().toStdString();
    }
    return answer;
}

}  // namespace glucolamp
