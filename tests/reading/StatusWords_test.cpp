#include "reading/StatusWords.h"

#include <gtest/gtest.h>

namespace glucolamp {
namespace {

// Texts from the service are normalised before the comparison, the words are not: they must
// already be in canonical form.
TEST(StatusWords, AreWrittenInCanonicalForm) {
    for (auto word : {words::kNoData, words::kUrgentLow, words::kLow, words::kVeryHigh, words::kHigh, words::kNormal,
                      words::kFallingFast, words::kRisingFast})
        EXPECT_EQ(canonical(word), word);
}

TEST(StatusWords, CanonicalFormComposesAndKeepsWhatItCannotRead) {
    EXPECT_EQ(canonical("низки\u0438\u0306"), "низкий");
    EXPECT_EQ(canonical("раст\u0435\u0308т"), "растёт");
    EXPECT_EQ(canonical("\xff\xfe"), "\xff\xfe");
    EXPECT_EQ(canonical(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace glucolamp
