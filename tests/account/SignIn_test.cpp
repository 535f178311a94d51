/*
 * Drives the App's sign-in from the typed form to the stored token, with fakes for the dialog, the
 * queues, the stores and curl. A test queues what the user does and what curl prints, calls
 * signIn() and then lets the queued work run. The request runs on the work queue and its result is
 * handled on the main one, so outcomes are checked after settle(), while runNext() and
 * runPending() stop at a chosen point in between. The checks read the forms shown, the recorded
 * curl runs and the settings.
 */
#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>

#include "account/CurlConfig.h"
#include "account/SignIn.h"
#include "app/App.h"
#include "fake/FakePlatform.h"

namespace glucolamp {
namespace {

// Names the host of Settings::kDefaultUrl, which applies while a test stores no address; the two
// must change together.
constexpr const char* kHint = "Тот же аккаунт, что в личном кабинете cabinet.glucolamp.org.";
constexpr const char* kNoConnection = "Нет связи с сервером. Попробуйте ещё раз.";
constexpr const char* kWrong = "Неверная почта или пароль.";
constexpr const char* kCheck = "Проверьте почту и пароль (не короче 8 символов).";

// What curl writes for an answered request: the body, a line feed, the status.
std::string answered(int status, const std::string& body) {
    // For example, 401 with the body "{}" gives "{}\n401".
    return body + "\n" + std::to_string(status);
}
// An empty body and the status 000, which curl reports when no HTTP response came.
const std::string kNoAnswer = "\n000";

// Polls go through the same fake curl, so the address, its last argument, tells the two apart. The
// empty check protects back().
bool isLogin(const ChildRun& run) {
    return !run.args.empty() && test::endsWith(run.args.back(), "/api/v1/auth/login");
}

// The sign-in dialog against a scripted curl: each sign-in run takes the next scripted output;
// the polls that follow get no answer.
class SignInScripted : public ::testing::Test {
protected:
    void SetUp() override {
        // The order inside matters: the email and body are recorded first, then whileRunning acts
        // as if curl were still busy, and only then is the output taken.
        fake.processes.setScript([this](const ChildRun& run) -> std::optional<std::string> {
            // Polls must not use up an output meant for a sign-in.
            if (!isLogin(run)) return kNoAnswer;
            // A run started while the work queue is not executing a task would block the main
            // thread.
            if (!fake.work.running()) ++loginsOnMain;
            emailAtRequest.push_back(fake.settings.email());
            // The placeholder keeps one entry per sign-in run even when the config has no body.
            bodies.push_back(test::curlConfigValue(run.input, "data-binary").value_or("<none>"));
            if (whileRunning) whileRunning(run);
            // An unscripted extra attempt counts as unreachable; front() on an empty deque would
            // be undefined.
            if (outputs.empty()) return kNoAnswer;
            auto next = outputs.front();
            outputs.pop_front();
            return next;
        });
    }
    // Comparing the whole list checks the number of dialogs, their order and their texts at once.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& form : fake.dialog.forms) out.push_back(form.message);
        return out;
    }
    std::vector<ChildRun> loginRuns() const {
        std::vector<ChildRun> out;
        for (const auto& run : fake.processes.runs())
            if (isLogin(run)) out.push_back(run);
        return out;
    }

    fake::FakePlatform fake;
    // Declared after fake, whose platform it is created with, so this reference is dropped before
    // the fake is destroyed.
    std::shared_ptr<App> app = App::create(fake.platform);
    // An entry of nullopt stands for a curl that could not start, unlike kNoAnswer, where it ran
    // and got nothing.
    std::deque<std::optional<std::string>> outputs;
    // The stored email as it was when each sign-in request ran, to show that it was written
    // earlier.
    std::vector<std::string> emailAtRequest;
    std::vector<std::string> bodies;
    int loginsOnMain = 0;
    std::function<void(const ChildRun&)> whileRunning;  // in the scripted curl, as it runs
};

struct OutcomeCase {
    const char* name;
    std::vector<std::optional<std::string>> outputs;  // one per attempt; then the user cancels
    std::vector<std::string> messages;                // of every dialog shown
    std::string token;                                // stored at the end
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OutcomeCase; without it a failure would print the case as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class Outcomes : public SignInScripted, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, EachAnswerEndsTheLoopOrAsksAgainWithItsReason) {
    const auto& c = GetParam();
    outputs.assign(c.outputs.begin(), c.outputs.end());
    // One sign-in is queued per output. When a refusal opens one more dialog, nothing is queued
    // for it and the fake cancels, which ends the loop.
    for (std::size_t i = 0; i < c.outputs.size(); ++i) fake.dialog.queueSignIn("user@example.org", "password1");
    app->signIn();
    fake.settle();  // each request on the work queue, its result on the main one; then the poll
    // As many runs as outputs: no attempt was skipped and none was repeated unasked.
    EXPECT_EQ(loginRuns().size(), c.outputs.size());
    EXPECT_EQ(loginsOnMain, 0);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(fake.settings.token(), c.token);
    // Counting items tells a missing token from an empty one that was stored, which token() alone
    // would not.
    EXPECT_EQ(fake.secrets.itemCount(), c.token.empty() ? 0u : 1u);
    // Asking again does not activate the dialog anew, even in the row that shows three forms.
    EXPECT_EQ(fake.dialog.activations, 1);
    EXPECT_FALSE(fake.dialog.isOpen);
}

// A row whose last attempt is refused lists one message more than its outputs: WrongPassword has
// one output and two messages. A row that ends with a 200 and a string token lists as many
// messages as outputs. Only 401 gives kWrong and only a missing answer gives kNoConnection; other
// refusals and unusable 200 bodies give kCheck. The names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, Outcomes,
    ::testing::Values(
        OutcomeCase{"Success", {answered(200, R"({"token":"tk-1"})")}, {kHint}, "tk-1"},
        OutcomeCase{"WrongPassword", {answered(401, R"({"error":"unauthorized"})")}, {kHint, kWrong}, ""},
        OutcomeCase{"Unprocessable", {answered(422, R"({"error":"password too short"})")}, {kHint, kCheck}, ""},
        OutcomeCase{"Forbidden", {answered(403, "")}, {kHint, kCheck}, ""},
        OutcomeCase{"Unreachable", {kNoAnswer}, {kHint, kNoConnection}, ""},
        OutcomeCase{"CurlCannotStart", {std::nullopt}, {kHint, kNoConnection}, ""},
        OutcomeCase{"NotJson", {answered(200, "<html>ok</html>")}, {kHint, kCheck}, ""},
        OutcomeCase{"TokenNotAString", {answered(200, R"({"token":42})")}, {kHint, kCheck}, ""},
        OutcomeCase{"ArrayBody", {answered(200, R"(["tk"])")}, {kHint, kCheck}, ""},
        // An empty token ends the dialog without storing anything: still signed out.
        OutcomeCase{"EmptyToken", {answered(200, R"({"token":""})")}, {kHint}, ""},
        OutcomeCase{
            "RetryThenSuccess", {answered(401, "{}"), answered(200, R"({"token":"tk-2"})")}, {kHint, kWrong}, "tk-2"},
        OutcomeCase{"ReasonsReplaceEachOther", {answered(500, "{}"), kNoAnswer}, {kHint, kCheck, kNoConnection}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignInScripted, FirstDialogWithNothingStored) {
    app->signIn();
    // No settle() is needed: the dialog opens within signIn() itself.
    ASSERT_EQ(fake.dialog.forms.size(), 1u);
    const SignInForm& form = fake.dialog.forms[0];
    EXPECT_EQ(form.title, "Glucolamp — вход");
    EXPECT_EQ(form.message, kHint);
    EXPECT_EQ(form.email, "");
    EXPECT_FALSE(form.focusPassword);
    EXPECT_EQ(form.emailPlaceholder, "Почта");
    EXPECT_EQ(form.passwordPlaceholder, "Пароль");
    EXPECT_EQ(form.signInButton, "Войти");
    EXPECT_EQ(form.cancelButton, "Отмена");
    EXPECT_EQ(form.signingIn, "Вход…");
}

// The hint names the cabinet the requests go to: the stored address's host, with its port,
// user part and path left out.
TEST_F(SignInScripted, TheHintNamesTheHostOfTheStoredAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://cabinet.example.org", "cabinet.example.org"},
        {"https://user@sugar.example.net:8443/base/?x#y", "sugar.example.net"},
    };
    // The forms pile up over the rounds, so back() is the one just shown. settle() finishes the
    // poll of one round before the address changes for the next.
    for (const auto& [url, host] : cases) {
        fake.settings.setUrl(url);
        app->signIn();  // cancelled at once
        fake.settle();
        EXPECT_EQ(fake.dialog.forms.back().message, std::string("Тот же аккаунт, что в личном кабинете ") + host + ".")
            << url;
    }
}

TEST_F(SignInScripted, CancelChangesNothingAndTheLoginActionShowsTheSignedOutText) {
    fake.settings.setEmail("old@example.org");
    fake.dialog.queueCancel();
    app->signIn();
    fake.settle();  // the poll that follows reads the keyring on the work queue
    // With an email already filled in, the password is what is left to type.
    EXPECT_TRUE(fake.dialog.forms.at(0).focusPassword);
    EXPECT_EQ(fake.dialog.forms[0].email, "old@example.org");
    EXPECT_EQ(fake.settings.email(), "old@example.org");
    EXPECT_EQ(fake.settings.token(), "");
    // Neither a sign-in nor a poll starts curl: without a token, the poll ends in the signed-out
    // text.
    EXPECT_TRUE(fake.processes.runs().empty());
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
}

TEST_F(SignInScripted, TheLoginActionPollsAtOnceAfterSigningIn) {
    outputs.push_back(answered(200, R"({"token":"tk-1"})"));
    fake.dialog.queueSignIn("user@example.org", "password1");
    app->signIn();
    // Run step by step, because settle() would also finish the poll and hide the state checked
    // here.
    fake.work.runNext();  // the request
    fake.main.runPending();
    EXPECT_TRUE(app->state().polling);
    // The order counts: a poll that ran before the write would find no token and show the
    // signed-out text.
    EXPECT_EQ(fake.work.pendingCount(), 2u) << "the token's write, then the poll that reads it";
}

TEST_F(SignInScripted, TheEmailIsTrimmedOfSpacesAndTabsAndStoredBeforeTheRequest) {
    outputs.push_back(answered(401, "{}"));
    // The no-break space sits between an ordinary space and a tab, so trimming has to go on
    // through mixed kinds of space.
    fake.dialog.queueSignIn(" \t user@example.org\u00a0\t ", "password1");
    app->signIn();
    // Checked before settle(), while the request is still waiting: signIn() has stored the email
    // by itself.
    EXPECT_EQ(fake.settings.email(), "user@example.org");
    fake.settle();
    EXPECT_EQ(emailAtRequest, std::vector<std::string>{"user@example.org"});
    EXPECT_EQ(nlohmann::json::parse(bodies.at(0))["email"], "user@example.org");
    // The next dialog shows it, with the focus on the empty password field.
    ASSERT_EQ(fake.dialog.forms.size(), 2u);
    EXPECT_EQ(fake.dialog.forms[1].email, "user@example.org");
    EXPECT_TRUE(fake.dialog.forms[1].focusPassword);
    EXPECT_EQ(fake.dialog.forms[1].message, kWrong);
}

TEST_F(SignInScripted, ThePasswordReachesCurlsConfigUnchanged) {
    // Has spaces and a tab at the ends, a quote, a backslash and a non-ASCII letter, so trimming
    // or a missed escape would show.
    const std::string password = "  pa\"ss\\wörd \t";
    outputs.push_back(answered(200, R"({"token":"tk-1"})"));
    fake.dialog.queueSignIn("user@example.org", password);
    app->signIn();
    fake.settle();
    ASSERT_EQ(bodies.size(), 1u);
    // The password is escaped twice, for JSON and for curl's quoted value; curlConfigValue() undid
    // the outer layer and parse() undoes the inner one.
    const auto body = nlohmann::json::parse(bodies[0]);
    EXPECT_EQ(body, (nlohmann::json{{"email", "user@example.org"}, {"password", password}, {"device", "Mac"}}));
    const auto run = loginRuns().at(0);
    EXPECT_TRUE(test::endsWith(run.args.back(), "/api/v1/auth/login"));
    EXPECT_EQ(run.input.find(password), std::string::npos);  // only ever escaped
}

TEST_F(SignInScripted, AFailedEmailWriteStillSendsAndShowsWhatWasTyped) {
    fake.settings.setEmail("old@example.org");
    // Set after the old email is stored, so the store keeps that one. Code that read the email
    // back instead of using the typed text would send the old address.
    fake.settingsStore.refuseWrites = true;
    outputs.push_back(answered(401, "{}"));
    fake.dialog.queueSignIn("new@example.org", "password1");
    app->signIn();
    fake.settle();
    EXPECT_EQ(nlohmann::json::parse(bodies.at(0))["email"], "new@example.org");
    EXPECT_EQ(fake.dialog.forms.at(1).email, "new@example.org");
}

// The request waits on the work queue: the dialog stays up, signing in, and the main thread is
// free; the login action or a second start meanwhile raises that dialog, never a second one.
TEST_F(SignInScripted, WhileTheRequestIsUnderWayTheDialogIsSigningIn) {
    outputs.push_back(answered(401, "{}"));
    fake.dialog.queueSignIn("user@example.org", "password1");
    app->signIn();
    // signIn() has returned with the request only queued, so no curl has run yet.
    EXPECT_TRUE(fake.dialog.signingIn);
    EXPECT_TRUE(loginRuns().empty());
    EXPECT_EQ(fake.work.pendingCount(), 1u);
    app->signIn();
    EXPECT_EQ(fake.dialog.forms.size(), 1u);
    // One activation for the first start and one for the second, which adds no form and no
    // request.
    EXPECT_EQ(fake.dialog.activations, 2);
    fake.settle();
    EXPECT_EQ(messages(), (std::vector<std::string>{kHint, kWrong}));
}

// Cancel while signing in: whenever it comes, the request stops (a running curl is told) and its
// answer is neither stored nor shown; the poll then shows the signed-out text, and a new
// sign-in works as ever.
class CancelWhileSigningIn : public SignInScripted, public ::testing::WithParamInterface<const char*> {};

TEST_P(CancelWhileSigningIn, StopsTheRequestAndNothingIsStoredOrShown) {
    const std::string when = GetParam();
    // A good answer with a token, so that a cancel that was ignored would leave "tk-late" in the
    // store.
    outputs.push_back(answered(200, R"({"token":"tk-late"})"));
    fake.dialog.queueSignIn("user@example.org", "password1");
    bool runningCurlCancelled = false;
    // Cancels from inside the scripted curl, then looks at the run's own cancel flag to see that
    // the request was told.
    if (when == "WhileCurlRuns")
        whileRunning = [&](const ChildRun& run) {
            fake.dialog.cancel();
            runningCurlCancelled = run.cancel && run.cancel->cancelled();
        };
    app->signIn();
    if (when == "BeforeTheRequestRuns") fake.dialog.cancel();
    fake.work.runNext();
    // The request has run but its result still waits on the main queue, so the cancel must also
    // stop an answer that is already there.
    if (when == "AfterTheAnswerIsBack") fake.dialog.cancel();
    fake.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{kHint});
    EXPECT_FALSE(fake.dialog.isOpen);
    EXPECT_EQ(fake.settings.token(), "");
    EXPECT_EQ(fake.secrets.itemCount(), 0u);
    EXPECT_EQ(app->state().lastError, "войдите в аккаунт");
    // A request cancelled before its turn never starts curl; in the other two cases it had
    // started.
    EXPECT_EQ(loginRuns().size(), when == "BeforeTheRequestRuns" ? 0u : 1u);
    EXPECT_EQ(runningCurlCancelled, when == "WhileCurlRuns") << "the cancel reaches the running curl";

    // The hook would cancel the next sign-in too, and it refers to a local of this test.
    whileRunning = nullptr;
    // Replaces the list instead of adding to it: when the request never ran, "tk-late" is still
    // first and the new sign-in would take it.
    outputs = {answered(200, R"({"token":"tk-2"})")};
    fake.dialog.queueSignIn("user@example.org", "password1");
    app->signIn();
    fake.settle();
    EXPECT_EQ(fake.settings.token(), "tk-2");
}

// The test compares these strings to choose when to cancel, so they must match its branches
// exactly; they are also the test names.
INSTANTIATE_TEST_SUITE_P(When, CancelWhileSigningIn,
                         ::testing::Values("BeforeTheRequestRuns", "WhileCurlRuns", "AfterTheAnswerIsBack"),
                         [](const auto& info) { return std::string(info.param); });

struct TrimCase {
    const char* typed;
    const char* kept;
};

class EmailTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(EmailTrim, RemovesSpacesAndTabsAroundButNotLineBreaks) {
    EXPECT_EQ(SignIn::trimmedEmail(GetParam().typed), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Table, EmailTrim,
                         ::testing::Values(TrimCase{"a@b.org", "a@b.org"}, TrimCase{"  a@b.org\t", "a@b.org"},
                                           TrimCase{"\u00a0\u3000a@b.org\u2009", "a@b.org"},
                                           TrimCase{"\ta b@c.org ", "a b@c.org"}, TrimCase{"a@b.org\n", "a@b.org\n"},
                                           TrimCase{"\r\n a@b.org", "\r\n a@b.org"}, TrimCase{" \t ", ""},
                                           TrimCase{"", ""}, TrimCase{" \xff@b.org ", "\xff@b.org"}));

}  // namespace
}  // namespace glucolamp
