#pragma once

#include <QDialog>

#include "platform/SignInDialog.h"

class QLineEdit;
class QLabel;
class QPushButton;

namespace glucolamp {

// One attempt's dialog: a bold title, the message (plain text), the e-mail field above the
// password field (both 320 px wide), and the buttons, the sign-in one being the default.
// Every text is shown literally.
class SignInWindow : public QDialog {
    Q_OBJECT
public:
    explicit SignInWindow(const SignInForm& form, QWidget* parent = nullptr);

    QLineEdit& emailField() { return *email_; }
    QLineEdit& passwordField() { return *password_; }
    QPushButton& signInButton() { return *signIn_; }
    QPushButton& cancelButton() { return *cancel_; }
    QLabel& messageLabel() { return *message_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool centred_ = false;
    QLabel* message_;
    QLineEdit* email_;
    QLineEdit* password_;
    QPushButton* signIn_;
    QPushButton* cancel_;
};

}  // namespace glucolamp
