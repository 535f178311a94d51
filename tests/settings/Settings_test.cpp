#include <gtest/gtest.h>

#include "fake/FakeSecretStore.h"
#include "fake/FakeSettingsStore.h"
#include "settings/Settings.h"
#include "support/TokenChecks.h"

namespace glucolamp {
namespace {

class SettingsOverFakes : public ::testing::Test {
protected:
    SettingsOverFakes() { Settings::install(&defaults, &secrets); }
    ~SettingsOverFakes() override { Settings::install(nullptr, nullptr); }
    fake::FakeSettingsStore defaults;
    fake::FakeSecretStore secrets;
};

TEST_F(SettingsOverFakes, FreshInstallation) {
    EXPECT_TRUE(Settings::notify());
    EXPECT_TRUE(Settings::showBadge());
    EXPECT_FALSE(Settings::badgeLocked());
    EXPECT_EQ(Settings::email(), "");
    EXPECT_EQ(Settings::url(), Settings::kDefaultUrl);
    EXPECT_EQ(Settings::token(), "");
}

struct StoredValue {
    const char* name;
    const char* key;
    fake::FakeSettingsStore::Value value;
    bool notify, panel, panelLocked;
    const char* email;
    const char* url;
    friend void PrintTo(const StoredValue& c, std::ostream* os) { *os << c.name; }
};

class SettingsStoredValue : public SettingsOverFakes, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(SettingsStoredValue, ReadsAsExpected) {
    const auto& c = GetParam();
    defaults.setRaw(c.key, c.value);
    EXPECT_EQ(Settings::notify(), c.notify);
    EXPECT_EQ(Settings::showBadge(), c.panel);
    EXPECT_EQ(Settings::badgeLocked(), c.panelLocked);
    EXPECT_EQ(Settings::email(), c.email);
    EXPECT_EQ(Settings::url(), c.url);
}

const char* const kUrl = Settings::kDefaultUrl;
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoredValue,
    ::testing::Values(StoredValue{"NotifyAsString", "notify", std::string("false"), true, true, false, "", kUrl},
                      StoredValue{"NotifyFalse", "notify", false, false, true, false, "", kUrl},
                      StoredValue{"PanelFalse", "panel", false, true, false, false, "", kUrl},
                      StoredValue{"PanelAsNumber", "panel", 0.0, true, true, false, "", kUrl},
                      StoredValue{"PanelLockedTrue", "panelLocked", true, true, true, true, "", kUrl},
                      StoredValue{"PanelLockedAsString", "panelLocked", std::string("true"), true, true, false, "",
                                  kUrl},
                      StoredValue{"EmailStored", "email", std::string("a@b.c"), true, true, false, "a@b.c", kUrl},
                      StoredValue{"EmailAsBoolean", "email", true, true, true, false, "", kUrl},
                      StoredValue{"UrlEmptyStaysEmpty", "url", std::string(""), true, true, false, "", ""},
                      StoredValue{"UrlAsBoolean", "url", true, true, true, false, "", kUrl}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsOverFakes, TogglesWriteThroughAndAreSeenAtOnce) {
    Settings::setNotify(!Settings::notify());
    Settings::setBadgeLocked(!Settings::badgeLocked());
    Settings::setEmail("me@example.org");
    EXPECT_FALSE(Settings::notify());
    EXPECT_TRUE(Settings::badgeLocked());
    EXPECT_EQ(defaults.boolean("notify"), false);
    EXPECT_EQ(defaults.string("email"), "me@example.org");
}

TEST_F(SettingsOverFakes, Token) {
    test::expectTokenStorage(secrets, [&] { return secrets.itemCount(); });
}

TEST_F(SettingsOverFakes, RefusingKeyringReadsEmptyAndKeepsTheItem) {
    Settings::setToken("kept");
    secrets.refusing = true;
    EXPECT_EQ(Settings::token(), "");
    Settings::setToken("new");
    Settings::setToken("");
    secrets.refusing = false;
    EXPECT_EQ(Settings::token(), "kept");
}

// A keyring that gives no answer says nothing about the token: the one last known stands, so a
// slow keyring neither signs the user out nor brings back a removed token.
TEST_F(SettingsOverFakes, SilentKeyringReadsTheTokenLastKnown) {
    secrets.silent = true;
    EXPECT_EQ(Settings::token(), "") << "nothing known yet";
    secrets.silent = false;
    Settings::setToken("first");
    secrets.silent = true;
    EXPECT_EQ(Settings::token(), "first") << "last stored";
    Settings::setToken("second");
    EXPECT_EQ(Settings::token(), "first") << "a write that failed changes nothing";
    secrets.silent = false;
    secrets.store(Settings::kAppId, Settings::kTokenAccount, "from outside");
    EXPECT_EQ(Settings::token(), "from outside");
    secrets.silent = true;
    EXPECT_EQ(Settings::token(), "from outside") << "last read";
    Settings::setToken("");
    EXPECT_EQ(Settings::token(), "") << "removed, although the keyring did not answer";
    secrets.silent = false;
    Settings::setToken("third");
    Settings::install(&defaults, &secrets);
    secrets.silent = true;
    EXPECT_EQ(Settings::token(), "") << "nothing known after a new install";
}

}  // namespace
}  // namespace glucolamp
