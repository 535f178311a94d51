#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "desktop/QtSignInDialog.h"
#include "desktop/QtTestApp.h"
#include "desktop/SignInWindow.h"

namespace glucolamp {
namespace {

SignInForm form(std::string email, bool focusPassword, std::string message = "Тот же аккаунт, что в личном кабинете") {
    return SignInForm{"Glucolamp — вход", std::move(message), std::move(email), "Почта", "Пароль", "Войти",
                      "Отмена",           focusPassword};
}

void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

// Runs the dialog; `act` sees the window while it is open (modal, in its own event loop).
SignInAnswer runWith(QtSignInDialog& dialog, const SignInForm& f, std::function<void(SignInWindow&)> act) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<SignInWindow*>(QApplication::activeModalWidget());
        if (!window) return;
        seen = true;
        act(*window);
    });
    SignInAnswer answer = dialog.run(f);
    EXPECT_TRUE(seen) << "no modal dialog was open";
    return answer;
}

class QtSignInDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        dialog.bringToFront();
    }
    QtSignInDialog dialog;
};

struct FocusCase {
    const char* email;
    bool focusPassword;
    const char* focused;
};

void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << "email \"" << c.email << "\"";
}

class FocusRule : public QtSignInDialogTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusRule, TheFieldsComeUpFilledAndFocusedAsAsked) {
    const FocusCase c = GetParam();
    runWith(dialog, form(c.email, c.focusPassword), [&](SignInWindow& w) {
        EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(), QString(c.focused));
        EXPECT_EQ(w.emailField().text(), QString(c.email));
        EXPECT_EQ(w.emailField().placeholderText(), "Почта");
        EXPECT_TRUE(w.passwordField().text().isEmpty());
        EXPECT_EQ(w.passwordField().placeholderText(), "Пароль");
        EXPECT_EQ(w.passwordField().echoMode(), QLineEdit::Password);
        EXPECT_EQ(w.windowTitle(), "Glucolamp — вход");
        EXPECT_EQ(w.signInButton().text(), "Войти");
        EXPECT_TRUE(w.signInButton().isDefault());
        EXPECT_EQ(w.cancelButton().text(), "Отмена");
        EXPECT_TRUE(w.isModal());
        w.reject();
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, FocusRule,
                         ::testing::Values(FocusCase{"", false, "email"},
                                           FocusCase{"demo@glucolamp.org", true, "password"}),
                         [](const auto& info) { return std::string(info.param.focused) + "_focused"; });

TEST_F(QtSignInDialogTest, EnterSignsInWithTheFieldsAsTyped) {
    const SignInAnswer answer = runWith(dialog, form("", false), [](SignInWindow& w) {
        w.emailField().setText("  demo@glucolamp.org ");
        w.passwordField().setText(" glucolamp");
        press(&w.passwordField(), Qt::Key_Return);
    });
    EXPECT_TRUE(answer.signIn);
    EXPECT_EQ(answer.email, "  demo@glucolamp.org ");  // trimming is the sign-in's business
    EXPECT_EQ(answer.password, " glucolamp");
}

TEST_F(QtSignInDialogTest, CancelEscapeAndClosingAllCancel) {
    const std::vector<std::function<void(SignInWindow&)>> ways{
        [](SignInWindow& w) { w.cancelButton().click(); },
        [](SignInWindow& w) { press(&w.emailField(), Qt::Key_Escape); },
        [](SignInWindow& w) { w.close(); },
    };
    for (const auto& way : ways) {
        const SignInAnswer answer = runWith(dialog, form("a@b.c", true), [&](SignInWindow& w) {
            w.passwordField().setText("secret");
            way(w);
        });
        EXPECT_FALSE(answer.signIn);
        EXPECT_TRUE(answer.password.empty());
    }
}

TEST_F(QtSignInDialogTest, TheMessageIsShownAsPlainText) {
    runWith(dialog, form("", false, "<b>Неверная</b> почта & пароль"), [](SignInWindow& w) {
        EXPECT_EQ(w.messageLabel().textFormat(), Qt::PlainText);
        EXPECT_EQ(w.messageLabel().text(), "<b>Неверная</b> почта & пароль");
        w.reject();
    });
}

}  // namespace
}  // namespace glucolamp
