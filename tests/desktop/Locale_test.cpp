#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "desktop/QtTestApp.h"
#include "reading/Reading.h"
#include "reading/StatusTexts.h"

namespace glucolamp {
namespace {

// QApplication switches the C locale to the user's; the reading's numbers must not follow it.
TEST(QtLocale, ReadingNumbersKeepTheirFormAfterQtSwitchedTheLocale) {
    test::qtApp();
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (!numeric || std::strncmp(numeric, "ru_RU", 5) != 0)
        GTEST_SKIP() << "ru_RU.UTF-8 is not generated here (localedef -i ru_RU -f UTF-8 ru_RU.UTF-8)";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 5.4);
    ASSERT_STREQ(printed, "5,4") << "the locale switch this test relies on did not happen";

    EXPECT_EQ(oneDecimalWithComma(5.43), "5,4");
    EXPECT_EQ(oneDecimalWithComma(12), "12,0");
    EXPECT_EQ(readNumber("5.4"), 5.4);
    EXPECT_EQ(readNumber("5,4"), std::nullopt);
    EXPECT_EQ(numberText(5.4), "5.4");
    // A number sent where text is read keeps its form too.
    const auto reading = readingFromBody(R"({"value": 6.25, "low": 3.9, "arrow": 6.25})");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->value, 6.25);
    EXPECT_EQ(reading->arrow, "6.25");
    EXPECT_EQ(reading->low, 3.9);
}

}  // namespace
}  // namespace glucolamp
