#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/SecretStore.h"
#include "settings/Settings.h"

namespace glucolamp::test {

// What Settings::token promises over any secret store. Run it with `store` installed as
// Settings' secret store; itemCount counts the items held under Settings' service and account.
inline void expectTokenStorage(SecretStore& store, const std::function<std::size_t()>& itemCount) {
    Settings::setToken("");
    EXPECT_EQ(Settings::token(), "") << "no item reads as the empty string";
    EXPECT_EQ(itemCount(), 0u);

    Settings::setToken("");
    EXPECT_EQ(Settings::token(), "") << "removing when there is nothing";

    const std::string nonAscii = "тёкен·—\u26A0\uFE0F";
    Settings::setToken(nonAscii);
    EXPECT_EQ(Settings::token(), nonAscii);
    EXPECT_EQ(store.read(Settings::kAppId, Settings::kTokenAccount), nonAscii) << "stored as its UTF-8 bytes";

    Settings::setToken("second");
    EXPECT_EQ(Settings::token(), "second");
    EXPECT_EQ(itemCount(), 1u) << "setting twice leaves one item";

    ASSERT_TRUE(store.store(Settings::kAppId, Settings::kTokenAccount, std::string("\xff\xfe\0t", 4)));
    EXPECT_EQ(Settings::token(), "") << "bytes that are not UTF-8 read as the empty string";

    Settings::setToken("");
    EXPECT_EQ(Settings::token(), "");
    EXPECT_EQ(itemCount(), 0u) << "the empty string removes the item";
}

}  // namespace glucolamp::test
