#include "reading/ReadingBounds.h"

#include <gtest/gtest.h>

#include "support/ReadingOf.h"

namespace glucolamp {
namespace {

using test::readingOf;

constexpr Time kNow = 1'800'000'000;

struct TrustCase {
    const char* name;
    std::string ts;  // empty: no "ts"
    bool trusted;
};
void PrintTo(const TrustCase& c, std::ostream* os) {
    *os << c.name;
}

class MeasurementTime : public ::testing::TestWithParam<TrustCase> {};

TEST_P(MeasurementTime, TrustedUpToTwoMinutesAhead) {
    const auto& c = GetParam();
    const Reading r = c.ts.empty() ? readingOf({{"value", "5"}}) : readingOf({{"ts", c.ts}});
    EXPECT_EQ(trustedMeasurementTime(r, kNow).has_value(), c.trusted);
    EXPECT_EQ(hasUntrustedMeasurementTime(r, kNow), !c.ts.empty() && !c.trusted && readNumber(c.ts).has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, MeasurementTime,
                         ::testing::Values(TrustCase{"Past", numberText(kNow - 300), true},
                                           TrustCase{"Now", numberText(kNow), true},
                                           TrustCase{"AtTheTolerance", numberText(kNow + 120), true},
                                           TrustCase{"JustBeyond", numberText(kNow + 120.5), false},
                                           TrustCase{"AnHourAhead", numberText(kNow + 3600), false},
                                           TrustCase{"Year2100", "4102444800", false},
                                           TrustCase{"Infinity", "Infinity", false},
                                           TrustCase{"MinusInf", "-inf", false}, TrustCase{"Nan", "nan", false},
                                           TrustCase{"Huge", "1e300", false}, TrustCase{"FarPast", "-1e300", true},
                                           TrustCase{"Missing", "", false}, TrustCase{"NotANumber", "вчера", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ValueCase {
    const char* name;
    std::string value;
    std::optional<double> shown;
};
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueRange : public ::testing::TestWithParam<ValueCase> {};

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
    std::size_t most;
    std::string cut;
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCut : public ::testing::TestWithParam<CutCase> {};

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
    for (int i = 0; i < 100'000 / 3; ++i) arrow += "→";
    EXPECT_EQ(cutText(arrow, 6), "→→→→→…");
}

}  // namespace
}  // namespace glucolamp
