/*
 * Drives the sign-in dialog through its real window and checks both what that window shows and
 * which answers come back. The fixture opens a form, finds the visible window among the
 * application's top-level widgets, hands it to a callback that types, clicks or presses keys, then
 * lets pending events run. Answers gather in one vector, so a test reads its size to see whether a
 * step answered, and how often. A form opened while the last one is still signing in continues in
 * the same window.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/QtSignInDialog.h"
#include "desktop/QtTestApp.h"
#include "desktop/SignInWindow.h"

namespace glucolamp {
namespace {

// The texts are matched to SignInForm's fields by position alone, so two swapped strings would
// still compile. "Вход…" is the text that replaces the message while signing in.
SignInForm form(std::string email, bool focusPassword, std::string message = "Тот же аккаунт, что в личном кабинете") {
    return SignInForm{
        "Glucolamp — вход", std::move(message), std::move(email), "Почта", "Пароль", "Войти", "Отмена", "Вход…",
        focusPassword};
}

// sendEvent delivers before it returns, so the key's effect can be checked on the next line. The
// event carries no text: it suits keys such as Return and Escape, while field contents are set
// with setText.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

// The dialog's window as it is on screen; nothing when none is shown.
SignInWindow* shownWindow() {
    // A hidden window can still be in this list, hence the visibility check on top of the type.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SignInWindow*>(widget); window && window->isVisible()) return window;
    return nullptr;
}

// Asks the window, not the application, for its focus widget: that one is known even if the window
// is not the active one. Empty when no child has the focus.
QString focusedName(SignInWindow& w) {
    return w.focusWidget() ? w.focusWidget()->objectName() : QString();
}

class QtSignInDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        // Runs before open(), so the dialog has to accept this call with no form given yet.
        dialog.bringToFront();
    }
    // Opens a form; `act` plays the user on its window. Every answer is kept, in order.
    void openWith(const SignInForm& f, const std::function<void(SignInWindow&)>& act) {
        // No events are processed between this call and the search below, so open() has to show
        // the window before it returns.
        dialog.open(f, [this](const SignInAnswer& answer) { answers.push_back(answer); });
        SignInWindow* window = shownWindow();
        // A fatal assertion leaves only this function, which must therefore return void; `act` is
        // then skipped and the test body goes on.
        ASSERT_NE(window, nullptr) << "no dialog on screen";
        act(*window);
        // Lets whatever `act` queued run before the caller looks at `answers` or the screen.
        QCoreApplication::processEvents();
    }

    // Built with the fixture, before SetUp runs. If no earlier test has made the application, none
    // exists yet, so no widget can be made in its constructor.
    QtSignInDialog dialog;
    std::vector<SignInAnswer> answers;
};

struct FocusCase {
    const char* email;
    bool focusPassword;
    const char* focused;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FocusCase's namespace.
void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << "email \"" << c.email << "\"";
}

class FocusRule : public QtSignInDialogTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusRule, TheFieldsComeUpFilledAndFocusedAsAsked) {
    const FocusCase c = GetParam();
    openWith(form(c.email, c.focusPassword), [&](SignInWindow& w) {
        EXPECT_EQ(focusedName(w), QString(c.focused));
        EXPECT_EQ(w.emailField().text(), QString(c.email));
        EXPECT_EQ(w.emailField().placeholderText(), "Почта");
        EXPECT_TRUE(w.passwordField().text().isEmpty());
        EXPECT_EQ(w.passwordField().placeholderText(), "Пароль");
        EXPECT_EQ(w.passwordField().echoMode(), QLineEdit::Password);
        EXPECT_EQ(w.windowTitle(), "Glucolamp — вход");
        EXPECT_EQ(w.signInButton().text(), "Войти");
        EXPECT_TRUE(w.signInButton().isDefault());
        EXPECT_EQ(w.cancelButton().text(), "Отмена");
        EXPECT_FALSE(w.isModal()) << "the badge, the tray item and the menu answer while it is up";
        w.reject();
    });
}

// Test names come from `focused`, giving email_focused and password_focused. They must be unique
// and free of punctuation, which rules out using the e-mail.
INSTANTIATE_TEST_SUITE_P(Cases, FocusRule,
                         ::testing::Values(FocusCase{"", false, "email"},
                                           FocusCase{"demo@glucolamp.org", true, "password"}),
                         [](const auto& info) { return std::string(info.param.focused) + "_focused"; });

// Enter answers with the fields as typed; the dialog stays up, signing in, until the next form
// or its closing, and answers nothing more until then.
TEST_F(QtSignInDialogTest, EnterSignsInAndTheDialogShowsItIsSigningIn) {
    openWith(form("", false), [](SignInWindow& w) {
        w.emailField().setText("  demo@glucolamp.org ");
        w.passwordField().setText(" glucolamp");
        press(&w.passwordField(), Qt::Key_Return);
    });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].signIn);
    EXPECT_EQ(answers[0].email, "  demo@glucolamp.org ");  // trimming is the sign-in's business
    EXPECT_EQ(answers[0].password, " glucolamp");

    SignInWindow* w = shownWindow();
    ASSERT_NE(w, nullptr) << "the dialog stays up while signing in";
    EXPECT_EQ(w->messageLabel().text(), "Вход…");
    EXPECT_FALSE(w->emailField().isEnabled());
    EXPECT_FALSE(w->passwordField().isEnabled());
    EXPECT_FALSE(w->signInButton().isEnabled());
    EXPECT_TRUE(w->cancelButton().isEnabled());
    // Tries both ways to submit again: Return goes to the window itself because the fields are
    // disabled, and click() does nothing on a disabled button.
    press(w, Qt::Key_Return);
    w->signInButton().click();
    EXPECT_EQ(answers.size(), 1u) << "no second request while one is under way";

    // This is the application's close; the window's own close(), as in the next test, counts as a
    // cancel and does answer.
    dialog.close();
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(answers.size(), 1u) << "closed by the application: no answer";
}

// The cancel button, Escape and closing the window all cancel, whether the dialog still asks or
// is signing in already; it then goes off the screen.
TEST_F(QtSignInDialogTest, CancelEscapeAndClosingAllCancelInEitherState) {
    // Escape goes to the focused widget, as a real key would, or to the window if disabling the
    // fields has left none focused.
    const std::vector<std::pair<const char*, std::function<void(SignInWindow&)>>> ways{
        {"the cancel button", [](SignInWindow& w) { w.cancelButton().click(); }},
        {"Escape", [](SignInWindow& w) { press(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape); }},
        {"closing the window", [](SignInWindow& w) { w.close(); }},
    };
    for (const bool signingIn : {false, true}) {
        for (const auto& [name, way] : ways) {
            SCOPED_TRACE(std::string(name) + (signingIn ? ", signing in" : ", asking"));
            // All six combinations share one dialog and one vector, so each starts its count from
            // zero.
            answers.clear();
            openWith(form("a@b.c", true), [&](SignInWindow& w) {
                w.passwordField().setText("secret");
                if (signingIn) w.signInButton().click();
                way(w);
            });
            // While signing in, answers[0] is the request with "secret" and answers[1] the cancel,
            // hence 2; while asking there is only the cancel. The assertion also keeps back() off
            // an empty vector.
            ASSERT_EQ(answers.size(), signingIn ? 2u : 1u);
            EXPECT_FALSE(answers.back().signIn);
            EXPECT_TRUE(answers.back().password.empty());
            EXPECT_EQ(shownWindow(), nullptr);
        }
    }
}

// A failed attempt's form comes up in the same window: the reason, the e-mail, an empty password
// field with the focus, and the fields ready again.
TEST_F(QtSignInDialogTest, TheNextFormReplacesTheSigningInState) {
    openWith(form("", false), [](SignInWindow& w) {
        w.emailField().setText("demo@glucolamp.org");
        w.passwordField().setText("wrong");
        w.signInButton().click();
    });
    // Kept only to compare addresses: the second form must reuse this window, still up from the
    // first attempt.
    SignInWindow* first = shownWindow();
    openWith(form("demo@glucolamp.org", true, "Неверная почта или пароль."), [&](SignInWindow& w) {
        EXPECT_EQ(&w, first);
        EXPECT_EQ(w.messageLabel().text(), "Неверная почта или пароль.");
        EXPECT_EQ(w.emailField().text(), "demo@glucolamp.org");
        EXPECT_TRUE(w.passwordField().text().isEmpty());
        EXPECT_TRUE(w.emailField().isEnabled());
        EXPECT_TRUE(w.passwordField().isEnabled());
        EXPECT_TRUE(w.signInButton().isEnabled());
        EXPECT_EQ(focusedName(w), "password");
        w.passwordField().setText("glucolamp");
        press(&w.passwordField(), Qt::Key_Return);
    });
    // answers[0] is the attempt with "wrong"; a second entry shows that the new form lifted the
    // block on answering.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].password, "glucolamp");
    dialog.close();
}

TEST_F(QtSignInDialogTest, TheMessageIsShownAsPlainText) {
    openWith(form("", false, "<b>Неверная</b> почта & пароль"), [](SignInWindow& w) {
        // text() returns the same string in any format, so this check is what shows that the tags
        // are not rendered. By default a label guesses from the text, and "<b>" would make it
        // rich.
        EXPECT_EQ(w.messageLabel().textFormat(), Qt::PlainText);
        EXPECT_EQ(w.messageLabel().text(), "<b>Неверная</b> почта & пароль");
        w.reject();
    });
}

}  // namespace
}  // namespace glucolamp
