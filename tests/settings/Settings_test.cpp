/*
 * Checks Settings against fakes of the settings store and the keyring. Raw values go into the
 * store after Settings exists, so the getters have to look there when called. The token tests
 * switch the fake keyring between answering, refusing and silent, and their steps build on each
 * other.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "fake/FakeSecretStore.h"
#include "fake/FakeSettingsStore.h"
#include "settings/Settings.h"
#include "support/TokenChecks.h"

namespace glucolamp {
namespace {

class SettingsOverFakes : public ::testing::Test {
protected:
    // Declared before settings, which is built from both fakes: they have to be constructed first
    // and destroyed last.
    fake::FakeSettingsStore store;
    fake::FakeSecretStore secrets;
    Settings settings{store, secrets};
};

TEST_F(SettingsOverFakes, FreshInstallation) {
    EXPECT_TRUE(settings.notify());
    EXPECT_TRUE(settings.showBadge());
    EXPECT_FALSE(settings.badgeLocked());
    EXPECT_EQ(settings.email(), "");
    EXPECT_EQ(settings.url(), Settings::kDefaultUrl);
    EXPECT_EQ(settings.token(), "");
}

// One raw value under one key, with what the getters then return, so a case also shows that the
// unrelated ones keep their defaults.
struct StoredValue {
    const char* name;
    const char* key;
    fake::FakeSettingsStore::Value value;
    bool notify, showBadge, badgeLocked;
    const char* email;
    const char* url;
    friend void PrintTo(const StoredValue& c, std::ostream* os) { *os << c.name; }
};

class SettingsStoredValue : public SettingsOverFakes, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(SettingsStoredValue, ReadsAsExpected) {
    const auto& c = GetParam();
    store.setRaw(c.key, c.value);
    EXPECT_EQ(settings.notify(), c.notify);
    EXPECT_EQ(settings.showBadge(), c.showBadge);
    EXPECT_EQ(settings.badgeLocked(), c.badgeLocked);
    EXPECT_EQ(settings.email(), c.email);
    EXPECT_EQ(settings.url(), c.url);
}

const char* const kUrl = Settings::kDefaultUrl;
// A value of the wrong type counts as not stored: the string "false" under notify still reads as
// true, and 0.0 under panel does not hide the badge. An empty string has the right type, so an
// empty url stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoredValue,
    ::testing::Values(StoredValue{"NotifyAsString", "notify", std::string("false"), true, true, false, "", kUrl},
                      StoredValue{"NotifyFalse", "notify", false, false, true, false, "", kUrl},
                      StoredValue{"BadgeOff", "panel", false, true, false, false, "", kUrl},
                      StoredValue{"BadgeAsNumber", "panel", 0.0, true, true, false, "", kUrl},
                      StoredValue{"BadgeLockedTrue", "panelLocked", true, true, true, true, "", kUrl},
                      StoredValue{"BadgeLockedAsString", "panelLocked", std::string("true"), true, true, false, "",
                                  kUrl},
                      StoredValue{"EmailStored", "email", std::string("a@b.c"), true, true, false, "a@b.c", kUrl},
                      StoredValue{"EmailAsBoolean", "email", true, true, true, false, "", kUrl},
                      StoredValue{"UrlEmptyStaysEmpty", "url", std::string(""), true, true, false, "", ""},
                      StoredValue{"UrlAsBoolean", "url", true, true, true, false, "", kUrl}),
    [](const auto& info) { return std::string(info.param.name); });

// The alarms' minutes: a finite number of at least 0 as stored, anything else the default.
TEST_F(SettingsOverFakes, AlarmMinutes) {
    const struct {
        std::optional<fake::FakeSettingsStore::Value> stored;
        double repeat, noData;
    } cases[] = {
        {std::nullopt, 5, 20},
        {0.0, 0, 0},
        {2.5, 2.5, 2.5},
        {-1.0, 5, 20},
        {std::numeric_limits<double>::infinity(), 5, 20},
        {std::string("10"), 5, 20},
        {true, 5, 20},
    };
    for (const auto& c : cases) {
        // Without a value the store is left untouched, which shows the defaults only while nothing
        // has been written: that case has to stay first, since all cases share one store.
        if (c.stored) {
            store.setRaw("urgentRepeatMinutes", *c.stored);
            store.setRaw("noDataAlertMinutes", *c.stored);
        }
        EXPECT_EQ(settings.urgentRepeatMinutes(), c.repeat);
        EXPECT_EQ(settings.noDataAlertMinutes(), c.noData);
    }
}

TEST_F(SettingsOverFakes, TogglesWriteThroughAndAreSeenAtOnce) {
    settings.setNotify(!settings.notify());
    settings.setBadgeLocked(!settings.badgeLocked());
    settings.setEmail("me@example.org");
    EXPECT_FALSE(settings.notify());
    EXPECT_TRUE(settings.badgeLocked());
    // Asks the store itself, so a value merely remembered by Settings would not pass.
    EXPECT_EQ(store.boolean("notify"), false);
    EXPECT_EQ(store.string("email"), "me@example.org");
}

TEST_F(SettingsOverFakes, Token) {
    test::expectTokenStorage(settings, secrets, [&] { return secrets.itemCount(); });
}

// A refusal is an answer, unlike silence: the token reads as empty although "kept" was stored
// through this same object. Neither the new token nor the removal gets through, so "kept" is back
// once the keyring cooperates.
TEST_F(SettingsOverFakes, RefusingKeyringReadsEmptyAndKeepsTheItem) {
    settings.setToken("kept");
    secrets.refusing = true;
    EXPECT_EQ(settings.token(), "");
    settings.setToken("new");
    settings.setToken("");
    secrets.refusing = false;
    EXPECT_EQ(settings.token(), "kept");
}

// A keyring that gives no answer says nothing about the token: the one last known stands, so a
// slow keyring neither signs the user out nor brings back a removed token.
TEST_F(SettingsOverFakes, SilentKeyringReadsTheTokenLastKnown) {
    secrets.silent = true;
    EXPECT_EQ(settings.token(), "") << "nothing known yet";
    secrets.silent = false;
    settings.setToken("first");
    secrets.silent = true;
    EXPECT_EQ(settings.token(), "first") << "last stored";
    settings.setToken("second");
    EXPECT_EQ(settings.token(), "first") << "a write that failed changes nothing";
    secrets.silent = false;
    // Written past Settings, so the remembered "first" is out of date until the next read that
    // gets an answer.
    secrets.store(Settings::kAppId, Settings::kTokenAccount, "from outside");
    EXPECT_EQ(settings.token(), "from outside");
    secrets.silent = true;
    EXPECT_EQ(settings.token(), "from outside") << "last read";
    // Removal differs from the failed write of "second": it takes effect on what is remembered
    // even without an answer.
    settings.setToken("");
    EXPECT_EQ(settings.token(), "") << "removed, although the keyring did not answer";
    secrets.silent = false;
    settings.setToken("third");
    // Shares both fakes but has read nothing before the silence, so "third" is unknown to it: what
    // is remembered belongs to one object.
    Settings another{store, secrets};
    secrets.silent = true;
    EXPECT_EQ(another.token(), "") << "nothing known to another Settings";
}

}  // namespace
}  // namespace glucolamp
