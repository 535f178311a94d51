/*
 * Builds the sign-in dialog once and refills it for each attempt. showForm() resets texts, fields
 * and focus; startSigningIn() locks the fields and announces the choice, and the window stays
 * locked until the next showForm().
 */
#include "desktop/SignInWindow.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace glucolamp {

namespace {

QLabel* plainLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Set before the text, so that markup in a form's message is not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    label->setWordWrap(true);
    return label;
}

QLineEdit* field(const std::string& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(QString::fromStdString(placeholder));
    edit->setFixedWidth(320);
    return edit;
}

}  // namespace

SignInWindow::SignInWindow(const SignInForm& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    title_ = plainLabel(form.title, this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    message_ = plainLabel(form.message, this);
    message_->setObjectName(QStringLiteral("message"));

    email_ = field(form.emailPlaceholder, this);
    email_->setObjectName(QStringLiteral("email"));
    password_ = field(form.passwordPlaceholder, this);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);

    auto* buttons = new QDialogButtonBox(this);
    // Both buttons start without text; showForm() supplies it from the form.
    signIn_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    signIn_->setDefault(true);
    signIn_->setAutoDefault(true);
    // Keeps Enter from pressing cancel when cancel has the focus, as it does while signing in.
    cancel_->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &SignInWindow::startSigningIn);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The window follows its layout's size, growing or shrinking with the message, and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addSpacing(4);
    layout->addWidget(email_);
    layout->addSpacing(2);
    layout->addWidget(password_);
    layout->addSpacing(6);
    layout->addWidget(buttons);

    // Last, since it touches the widgets created above.
    showForm(form);
}

void SignInWindow::showForm(const SignInForm& form) {
    signingIn_ = false;
    signingInText_ = form.signingIn;
    setWindowTitle(QString::fromStdString(form.title));
    title_->setText(QString::fromStdString(form.title));
    message_->setText(QString::fromStdString(form.message));
    email_->setText(QString::fromStdString(form.email));
    password_->clear();
    signIn_->setText(QString::fromStdString(form.signInButton));
    cancel_->setText(QString::fromStdString(form.cancelButton));
    // Before the focus is set: a disabled field cannot take it.
    setFieldsEnabled(true);
    (form.focusPassword ? password_ : email_)->setFocus(Qt::OtherFocusReason);
}

void SignInWindow::setFieldsEnabled(bool enabled) {
    email_->setEnabled(enabled);
    password_->setEnabled(enabled);
    signIn_->setEnabled(enabled);
}

void SignInWindow::startSigningIn() {
    // One signInChosen per form: further presses are ignored until showForm() clears the flag.
    if (signingIn_) return;
    signingIn_ = true;
    message_->setText(QString::fromStdString(signingInText_));
    setFieldsEnabled(false);
    cancel_->setFocus(Qt::OtherFocusReason);  // Escape and Space still reach it
    // Emitted last, because a handler may call showForm() at once, and steps after it would lock
    // the new form again.
    emit signInChosen();
}

void SignInWindow::showEvent(QShowEvent* event) {
    // With no window of its own to sit over, the dialog takes the middle of the screen.
    if (!parentWidget() && !centred_) {
        // Centred at the first showing only, so later forms keep the place the user moved the
        // window to.
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = geometry();
            // In a free area at 0,0 of 1920 x 1040 the centre is 959,519, which puts a 400 x 300
            // window at 760,370.
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

}  // namespace glucolamp
