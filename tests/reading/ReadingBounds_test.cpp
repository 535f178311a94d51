/*
 * Checks the two limits put on what is shown: shownValue keeps a value only within a range, and
 * cutText shortens a text to a number of characters. Both are driven by tables, and the cut also
 * gets a text of about a hundred kilobytes.
 */
#include "reading/ReadingBounds.h"

#include <gtest/gtest.h>

#include "support/ReadingOf.h"

namespace glucolamp {
namespace {

using test::readingOf;

struct ValueCase {
    const char* name;
    std::string value;
    // Absent when the value must not be shown, whether it is no number or lies outside the range.
    std::optional<double> shown;
};
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueRange : public ::testing::TestWithParam<ValueCase> {};

// Zero is outside and 1000 inside, so 1000.5 gives nothing. NaN and infinity do read as numbers
// and have to be kept out by the range.
TEST_P(ValueRange, AboveZeroUpToAThousand) {
    EXPECT_EQ(shownValue(readingOf({{"value", GetParam().value}})), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueRange,
    ::testing::Values(ValueCase{"Mmol", "5.4", 5.4}, ValueCase{"MgPerDl", "97", 97.0},
                      ValueCase{"MeterHighInMgPerDl", "600", 600.0}, ValueCase{"Top", "1000", 1000.0},
                      ValueCase{"AboveTop", "1000.5", std::nullopt}, ValueCase{"Tiny", "0.1", 0.1},
                      ValueCase{"Zero", "0", std::nullopt}, ValueCase{"MinusZero", "-0", std::nullopt},
                      ValueCase{"Negative", "-3", std::nullopt}, ValueCase{"Nan", "NaN", std::nullopt},
                      ValueCase{"Infinity", "Infinity", std::nullopt}, ValueCase{"Largest", "1e308", std::nullopt},
                      ValueCase{"Missing", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    std::string text;
    // Counts characters as a reader sees them, not bytes, and the ellipsis is one of them.
    std::size_t most;
    std::string cut;
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCut : public ::testing::TestWithParam<CutCase> {};

// Seven letters with room for six keep five and gain the ellipsis; six letters stay as they are.
// Flags and joined emoji consist of several code points and must not be split. With room for none
// the result is empty, without an ellipsis.
TEST_P(TextCut, WholeCharactersAndAnEllipsis) {
    EXPECT_EQ(cutText(GetParam().text, GetParam().most), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextCut,
    ::testing::Values(CutCase{"ShortKept", "5,4→", 6, "5,4→"}, CutCase{"ExactlyFitsKept", "абвгде", 6, "абвгде"},
                      CutCase{"OneTooMany", "абвгдеж", 6, "абвгд…"}, CutCase{"Ascii", "abcdefgh", 4, "abc…"},
                      // e and a combining acute accent are one character.
                      CutCase{"CombiningMarkStaysWithItsLetter", "e\u0301e\u0301e\u0301e\u0301", 3, "e\u0301e\u0301…"},
                      CutCase{"FlagsWhole", "🇷🇺🇩🇪🇫🇷🇯🇵", 3, "🇷🇺🇩🇪…"},
                      CutCase{"FamilyEmojiWhole", "👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧", 2,
                              "👨‍👩‍👧…"},
                      CutCase{"NotUtf8ByteByByte", "\xff\xfe\xfd\xfc", 3, "\xff\xfe…"},
                      CutCase{"NothingAllowed", "abc", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextCut, AHundredKilobyteArrow) {
    std::string arrow;
    // An arrow takes three bytes in UTF-8, so 33333 of them make 99999 bytes.
    for (int i = 0; i < 100'000 / 3; ++i) arrow += "→";
    EXPECT_EQ(cutText(arrow, 6), "→→→→→…");
}

}  // namespace
}  // namespace glucolamp
