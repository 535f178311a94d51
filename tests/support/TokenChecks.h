#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/SecretStore.h"
#include "settings/Settings.h"

namespace glucolamp::test {

// What settings.token promises over any secret store. `settings` is over `store`; itemCount
// counts the items held under the application identifier and the token's account.
inline void expectTokenStorage(Settings& settings, SecretStore& store, const std::function<std::size_t()>& itemCount) {
    settings.setToken("");
    EXPECT_EQ(settings.token(), "") << "no item reads as the empty string";
    EXPECT_EQ(itemCount(), 0u);

    settings.setToken("");
    EXPECT_EQ(settings.token(), "") << "removing when there is nothing";

    const std::string nonAscii = "тёкен·—\u26A0\uFE0F";
    settings.setToken(nonAscii);
    EXPECT_EQ(settings.token(), nonAscii);
    EXPECT_EQ(store.lookup(Settings::kAppId, Settings::kTokenAccount).bytes, nonAscii) << "stored as its UTF-8 bytes";

    settings.setToken("second");
    EXPECT_EQ(settings.token(), "second");
    EXPECT_EQ(itemCount(), 1u) << "setting twice leaves one item";

    ASSERT_TRUE(store.store(Settings::kAppId, Settings::kTokenAccount, std::string("\xff\xfe\0t", 4)));
    EXPECT_EQ(settings.token(), "") << "bytes that are not UTF-8 read as the empty string";

    settings.setToken("");
    EXPECT_EQ(settings.token(), "");
    EXPECT_EQ(itemCount(), 0u) << "the empty string removes the item";
}

}  // namespace glucolamp::test
