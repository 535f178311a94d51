/*
 * Drives the two deferring wrappers against recording fakes and checks which alerts reach the real
 * notifier or sound player as the desktop application comes and goes. Until the first
 * setDesktopAppRunning call the wrappers cannot tell whether it runs, and there they differ:
 * notifications wait for that call, sounds play at once. Alerts that arrive while it runs are
 * dropped for good, so its ending brings none of them back. Each wrapper works on the fake it was
 * built from, so the fake is declared first and outlives it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake/FakeNotifier.h"
#include "fake/FakeSoundPlayer.h"
#include "line/DeferringNotifier.h"
#include "line/DeferringSoundPlayer.h"

// glucolamp-line beside the desktop application: each alert once, from one of the two.
namespace glucolamp {
namespace {

Notification alert(const std::string& title) {
    return Notification{title, "body"};
}

std::vector<std::string> titles(const std::vector<Notification>& posted) {
    std::vector<std::string> out;
    for (const Notification& n : posted) out.push_back(n.title);
    return out;
}

// Each step: the desktop application came or went (a bool), or a post with a title.
struct Step {
    enum What { Running, Gone, Post };
    // Not explicit, so that the nested braces in the case tables, such as {Step::Gone}, convert to
    // a Step; the title stays empty there because only Post reads it.
    Step(What w, std::string t = {}) : what(w), title(std::move(t)) {}
    What what;
    std::string title;
};

TEST(DeferringNotifier, PostsOnlyWhileTheDesktopAppIsAway) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> delivered;
    };
    // The expected titles cover the whole run in order. In the last case "a" passes, "b" is
    // dropped while the application runs, and the second Gone lets only "c" through.
    const Case cases[] = {
        {"away from the start", {{Step::Gone}, {Step::Post, "a"}, {Step::Post, "b"}}, {"a", "b"}},
        {"running from the start", {{Step::Running}, {Step::Post, "a"}}, {}},
        {"before the bus has answered: held, then given",
         {{Step::Post, "a"}, {Step::Post, "b"}, {Step::Gone}, {Step::Post, "c"}},
         {"a", "b", "c"}},
        {"before the bus has answered: held, then dropped", {{Step::Post, "a"}, {Step::Running}}, {}},
        {"the desktop app ends: later ones come from here, earlier ones stay with it",
         {{Step::Running}, {Step::Post, "a"}, {Step::Gone}, {Step::Post, "b"}},
         {"b"}},
        {"the desktop app starts later",
         {{Step::Gone}, {Step::Post, "a"}, {Step::Running}, {Step::Post, "b"}, {Step::Gone}, {Step::Post, "c"}},
         {"a", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so nothing held or delivered in one case counts in the next.
        fake::Trace trace;
        fake::FakeNotifier real(trace);
        DeferringNotifier notifier(real);
        for (const Step& step : c.steps) {
            if (step.what == Step::Post)
                notifier.post(alert(step.title));
            else
                notifier.setDesktopAppRunning(step.what == Step::Running);
        }
        EXPECT_EQ(titles(real.posted), c.delivered);
    }
}

TEST(DeferringNotifier, HoldsAtMostTheNewestWhileTheBusIsSilent) {
    fake::Trace trace;
    fake::FakeNotifier real(trace);
    DeferringNotifier notifier(real);
    // Three more than can be held: titles "0", "1" and "2" are pushed out, which leaves "3" at the
    // front.
    const int posts = static_cast<int>(DeferringNotifier::kMaxHeld) + 3;
    for (int i = 0; i < posts; ++i) notifier.post(alert(std::to_string(i)));
    EXPECT_TRUE(real.posted.empty());
    notifier.setDesktopAppRunning(false);
    // Stops the test on a wrong size, since front() and back() of an empty vector are undefined.
    ASSERT_EQ(real.posted.size(), DeferringNotifier::kMaxHeld);
    EXPECT_EQ(real.posted.front().title, "3");
    EXPECT_EQ(real.posted.back().title, std::to_string(posts - 1));
    notifier.setDesktopAppRunning(false);  // told again: nothing is given twice
    EXPECT_EQ(real.posted.size(), DeferringNotifier::kMaxHeld);
}

// The whole notification reaches the real notifier, and what is not about posting always does.
TEST(DeferringNotifier, ForwardsTheNotificationWholeAndTheRestAlways) {
    fake::Trace trace;
    fake::FakeNotifier real(trace);
    DeferringNotifier notifier(real);
    // The state in which posts are dropped, to show that prepare and the acknowledgement callback
    // pass regardless.
    notifier.setDesktopAppRunning(true);
    notifier.prepare();
    int acknowledged = 0;
    notifier.onAcknowledged([&] { ++acknowledged; });
    real.acknowledge();
    EXPECT_EQ(real.prepareCalls, 1);
    EXPECT_EQ(acknowledged, 1);

    notifier.setDesktopAppRunning(false);
    // Sets more than title and body, so a wrapper that copied only those two would fail the
    // comparison.
    const Notification urgent{"Срочно", "Сахар 2,8", Urgency::Critical, AlertSound::Urgent, true};
    notifier.post(urgent);
    ASSERT_EQ(real.posted.size(), 1u);
    EXPECT_EQ(real.posted[0], urgent);
}

TEST(DeferringSoundPlayer, PlaysOnlyWhileTheDesktopAppIsAway) {
    fake::Trace trace;
    fake::FakeSoundPlayer real(trace);
    DeferringSoundPlayer sounds(real);
    sounds.play(AlertSound::Urgent);  // not known yet: a sound twice rather than none
    sounds.setDesktopAppRunning(true);
    sounds.play(AlertSound::Urgent);
    sounds.play(AlertSound::Ordinary);
    sounds.setDesktopAppRunning(false);
    sounds.play(AlertSound::Ordinary);
    // Of four plays, the first and the last arrive; had the middle two been queued, the change to
    // false would have released them.
    EXPECT_EQ(real.played, (std::vector<AlertSound>{AlertSound::Urgent, AlertSound::Ordinary}));
}

}  // namespace
}  // namespace glucolamp
