/*
 * Checks that text bound for the terminal has its control characters replaced, and that a sign-in
 * dialog given no terminal answers at once as cancelled.
 */
#include <gtest/gtest.h>

#include <optional>

#include "line/TerminalSignInDialog.h"

namespace glucolamp {
namespace {

TEST(TerminalText, ControlCharactersCannotReachTheTerminal) {
    // One question mark stands for one character, not one byte: C2 9B is the single control
    // character U+009B, while C2 A0, a no-break space, is kept. The csi literal is split because
    // \x9b would otherwise take in the digits 31.
    const std::pair<std::string, std::string> cases[] = {
        {"demo@glucolamp.org", "demo@glucolamp.org"},
        {"Глюколамп — вход…", "Глюколамп — вход…"},
        {"a\x1b]0;owned\x07z", "a?]0;owned?z"},
        {"line\nbreak\rtab\t", "line?break?tab?"},
        {"del\x7f", "del?"},
        {"csi\xc2\x9b"
         "31m",
         "csi?31m"},
        {"nbsp\xc2\xa0ok", "nbsp\xc2\xa0ok"},
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(TerminalSignInDialog::printable(in), expected) << in;
}

TEST(TerminalSignInDialog, WithoutATerminalItIsACancelledDialog) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    TerminalSignInDialog dialog(fds[0]);
    std::optional<SignInAnswer> answer;
    dialog.open(SignInForm{"t", "m", "e@x", "Почта", "Пароль", "Войти", "Отмена", "Вход…", true},
                [&](const SignInAnswer& given) { answer = given; });
    ASSERT_TRUE(answer) << "answered before open() returned";
    EXPECT_FALSE(answer->signIn);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace glucolamp
