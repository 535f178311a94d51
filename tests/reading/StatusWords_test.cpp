#include "reading/StatusWords.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <string>
#include <vector>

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
    EXPECT_EQ(canonical("\u212B"), "\u00C5");  // a singleton: the Angstrom sign is the letter Å
    EXPECT_EQ(canonical("\u0415\u0300"), "\u0400");
    EXPECT_EQ(canonical("\xff\xfe"), "\xff\xfe");
    EXPECT_EQ(canonical("\xd0"), "\xd0");
    EXPECT_EQ(canonical(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

std::string utf8(utf8proc_int32_t c) {
    utf8proc_uint8_t bytes[4];
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(utf8proc_encode_char(c, bytes)));
}

std::string normalised(const std::string& text) {
    utf8proc_uint8_t* mapped = nullptr;
    const auto length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &mapped, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    std::string result = length < 0 ? "<error>" : std::string(reinterpret_cast<const char*>(mapped), length);
    std::free(mapped);
    return result;
}

// canonical() passes ASCII, U+0080-U+02FF and the Cyrillic letters by without the normaliser.
// That holds for every text of them only if the normaliser leaves every pair of them alone:
// none is changed by itself, and none composes with or is reordered against the next.
TEST(StatusWords, TheCharactersPassedByAreLeftAloneByTheNormaliserInEveryPair) {
    std::vector<std::string> passedBy;
    for (utf8proc_int32_t c = 0; c < 0x500; ++c)
        if (!(c >= 0x300 && c < 0x400) && !(c >= 0x483 && c <= 0x489)) passedBy.push_back(utf8(c));
    int changed = 0;
    for (const auto& first : passedBy)
        for (const auto& second : passedBy) {
            const std::string pair = first + second;
            if (normalised(pair) != pair && ++changed <= 5) ADD_FAILURE() << "changed: " << pair;
        }
    EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace glucolamp
