#pragma once

#include <QDialog>

#include "platform/SignInDialog.h"

class QLineEdit;
class QLabel;
class QPushButton;

namespace glucolamp {

// The sign-in dialog's window: a bold title, the message (plain text), the e-mail field above
// the password field (both 320 px wide), and the buttons, the sign-in one being the default.
// Every text is shown literally. Not modal: the other windows answer while it is up.
// The sign-in button (or Enter) puts it in its signing-in state, then emits signInChosen: the
// fields and the sign-in button disabled, the form's signing-in text in place of the message.
// The cancel button, Escape and closing the window reject it, in either state.
class SignInWindow : public QDialog {
    Q_OBJECT
public:
    explicit SignInWindow(const SignInForm& form, QWidget* parent = nullptr);

    // Shows another attempt's form in this window: its texts, the e-mail, an empty password
    // field, the fields enabled and the focus as the form asks.
    void showForm(const SignInForm& form);

    QLineEdit& emailField() { return *email_; }
    QLineEdit& passwordField() { return *password_; }
    QPushButton& signInButton() { return *signIn_; }
    QPushButton& cancelButton() { return *cancel_; }
    QLabel& messageLabel() { return *message_; }

signals:
    void signInChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startSigningIn();
    void setFieldsEnabled(bool enabled);

    bool centred_ = false;
    bool signingIn_ = false;
    std::string signingInText_;
    QLabel* title_;
    QLabel* message_;
    QLineEdit* email_;
    QLineEdit* password_;
    QPushButton* signIn_;
    QPushButton* cancel_;
};

}  // namespace glucolamp
