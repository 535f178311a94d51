/*
 * Checks how an answer becomes a Reading and how numbers pass to text and back. readNumber and the
 * two formatters are tested alone first, then readingFromJson on parsed objects, and last
 * readingFromBody on raw bytes, where nesting and malformed bodies come in. The number members of
 * a reading go through text, so the rules for readNumber hold for them too.
 */
#include "reading/Reading.h"
#include "reading/StatusTexts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <nlohmann/json.hpp>

namespace glucolamp {
namespace {

struct NumberCase {
    const char* text;
    std::optional<double> expected;
};

class NumberReading : public ::testing::TestWithParam<NumberCase> {};

// Unlike strtod it must use up the whole text: leading white space, which strtod skips, and
// trailing characters are both refused.
TEST_P(NumberReading, ReadsLikeStrtodInThePosixLocale) {
    const auto& c = GetParam();
    const auto got = readNumber(c.text);
    // Has to come first and stop the test, since the value is dereferenced below.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (c.expected) {
        // Exact equality is meant: both sides should be the double nearest to the same decimal
        // text.
        EXPECT_EQ(*got, *c.expected) << '"' << c.text << '"';
    }
}

// Hexadecimal is accepted, also with a binary exponent: 0x1p3 is 1 times 2 to the third, 8. A
// digit may be missing on one side of the point, but a sign or an exponent alone is no number.
INSTANTIATE_TEST_SUITE_P(Table, NumberReading,
                         ::testing::Values(NumberCase{"5.4", 5.4}, NumberCase{"-1", -1.0}, NumberCase{"+2.5", 2.5},
                                           NumberCase{"1e3", 1000.0}, NumberCase{"0x10", 16.0},
                                           NumberCase{"0x1p3", 8.0}, NumberCase{".5", 0.5}, NumberCase{"5.", 5.0},
                                           NumberCase{"500.5", 500.5}, NumberCase{"1700000000.25", 1700000000.25},
                                           NumberCase{"", {}}, NumberCase{" 5.4", {}}, NumberCase{"\t5.4", {}},
                                           NumberCase{"\n5", {}}, NumberCase{"\v5", {}}, NumberCase{"\f5", {}},
                                           NumberCase{"\r5", {}}, NumberCase{"5.4 ", {}}, NumberCase{"5,4", {}},
                                           NumberCase{"5.4 ммоль", {}}, NumberCase{"abc", {}}, NumberCase{"-", {}},
                                           NumberCase{"e5", {}}));

// These count as numbers here, so code that shows or compares a value has to deal with them
// itself.
TEST(NumberReadingSpecial, InfinityAndNanAreNumbers) {
    EXPECT_TRUE(std::isinf(*readNumber("inf")));
    EXPECT_TRUE(std::isinf(*readNumber("-Infinity")));
    EXPECT_TRUE(std::isnan(*readNumber("nan")));
    EXPECT_TRUE(std::isinf(*readNumber("1e400")));  // beyond a double: infinite, as strtod gives
}

// The length is given because a view made from the pointer alone would end at the NUL and hold a
// valid "5". The literal is in two pieces since "\01" would be read as one octal escape.
TEST(NumberReadingSpecial, AnInnerNulEndsTheTextEarlyAndIsRefused) {
    EXPECT_FALSE(
        readNumber(std::string_view("5\0"
                                    "1",
                                    3)));
}

// A Qt application switches the C locale to the user's; the reading and the formatting must not follow.
TEST(NumberReadingSpecial, IgnoresTheProcessLocale) {
    // Returns null and changes nothing if the locale is not installed. The test then proves
    // nothing and is skipped.
    const char* switched = std::setlocale(LC_ALL, "ru_RU.UTF-8");
    if (!switched) GTEST_SKIP() << "ru_RU.UTF-8 is not generated on this machine";
    EXPECT_EQ(readNumber("5.4"), 5.4);
    EXPECT_FALSE(readNumber("5,4"));
    EXPECT_EQ(oneDecimalWithComma(5.43), "5,4");
    EXPECT_EQ(numberText(5.4), "5.4");
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECT so that a failure still gets here.
    std::setlocale(LC_ALL, "C");
}

TEST(OneDecimal, FormatsAsPrintfThenUsesAComma) {
    EXPECT_EQ(oneDecimalWithComma(5.45), "5,5");  // the nearest double lies above 5.45
    EXPECT_EQ(oneDecimalWithComma(5.25), "5,2");  // an exact tie goes to the even digit
    // The minus sign stays although the digits round to zero.
    EXPECT_EQ(oneDecimalWithComma(-0.04), "-0,0");
    EXPECT_EQ(oneDecimalWithComma(12), "12,0");
    EXPECT_EQ(oneDecimalWithComma(5.43), "5,4");
}

// Each member is taken as text first; the number members are then read from that text.
TEST(ReadingConversion, NullsAreLeftOutStringsKeptNumbersShortest) {
    const auto object = nlohmann::json::parse(
        R"({"value":5.4,"status":"норма","phrase":null,"ts":500.5,"low":4,"high":1e300,"arrow":120.0,
            "trend":true})");
    // The number 120.0 becomes the text "120" without its fraction, and true becomes "true". The
    // null phrase ends up the same as one that was not sent.
    const Reading r = readingFromJson(object);
    EXPECT_TRUE(r.hasMembers);
    EXPECT_EQ(r.phrase, "");
    EXPECT_EQ(r.value, 5.4);
    EXPECT_EQ(r.status, "норма");
    EXPECT_EQ(r.ts, 500.5);
    EXPECT_EQ(r.low, 4);
    EXPECT_EQ(r.high, 1e300);
    EXPECT_EQ(r.arrow, "120");
    EXPECT_EQ(r.trend, "true");
    EXPECT_FALSE(r.dayMax);

    const Reading structured =
        readingFromJson(nlohmann::json::parse(R"({"arrow":[1,2],"status":{"a":1},"value":"x"})"));
    // An array or object in a text member is kept as its compact JSON.
    EXPECT_EQ(structured.arrow, "[1,2]");
    EXPECT_EQ(structured.status, R"({"a":1})");
    EXPECT_FALSE(structured.value) << "a number member whose text is no number reads as nothing";
}

// What counts is whether any member other than null was sent, not whether it is known: "unread"
// alone makes a reading that is not empty.
TEST(ReadingConversion, AnAnswerOfNullsIsNoReading) {
    EXPECT_TRUE(readingFromJson(nlohmann::json::parse(R"({"value":null,"phrase":null})")).empty());
    EXPECT_TRUE(readingFromJson(nlohmann::json::object()).empty());
    EXPECT_FALSE(readingFromJson(nlohmann::json::parse(R"({"unread":1})")).empty());
}

TEST(ReadingConversion, NumberAndStringTimesReadTheSame) {
    const Reading a = readingFromJson(nlohmann::json::parse(R"({"ts":"500.5"})"));
    const Reading b = readingFromJson(nlohmann::json::parse(R"({"ts":500.5})"));
    EXPECT_EQ(a.ts, b.ts);
    EXPECT_EQ(a.ts, 500.5);
}

// The text must be long enough to give back the same double. The last value is 2^53 + 1, which no
// double holds; the literal is already rounded to its even neighbour before the test sees it.
TEST(ReadingConversion, EveryNumberReadsBackExactly) {
    for (double v : {0.1, 1.0 / 3, 5.45, 1700000000.123, -2.5e-7, 9007199254740993.0})
        EXPECT_EQ(readNumber(numberText(v)), v) << numberText(v);
}

TEST(ReadingConversion, AMemberNestedWithinTheLimitIsWrittenOut) {
    const auto nested = [](char open, char close, std::size_t depth) {
        return std::string(depth, open) + std::string(depth, close);
    };
    // The outer object is a level too, so 63 brackets inside it make 64 levels, the deepest that
    // is accepted.
    const auto r = readingFromBody(R"({"value":5.4,"status":)" + nested('[', ']', 63) + R"(,"phrase":)" +
                                   nested('{', '}', 1) + "}");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, 5.4);
    EXPECT_EQ(r->status, nested('[', ']', 63));
    EXPECT_EQ(r->phrase, "{}");
}

// An answer nested deeper than any the service sends is refused from its bytes, before anything
// is built: a hundred thousand levels would otherwise take tens of megabytes (and written out
// recursively, overflowed the stack).
TEST(ReadingConversion, AnAnswerNestedTooDeepIsNoReading) {
    const auto nested = [](char open, char close, std::size_t depth) {
        return std::string(depth, open) + std::string(depth, close);
    };
    EXPECT_TRUE(readingFromBody(R"({"value":5.4,"x":)" + nested('[', ']', 63) + "}"));
    // One bracket more makes 65 levels and the whole answer is refused, even though the value
    // beside it is sound and "x" is no member the reading uses.
    EXPECT_FALSE(readingFromBody(R"({"value":5.4,"x":)" + nested('[', ']', 64) + "}"));
    EXPECT_FALSE(readingFromBody(R"({"value":5.4,"status":)" + nested('[', ']', 400000) + "}"));
    std::string objects;
    // Objects must count like arrays. The text is built in a loop because each level repeats the
    // key.
    for (int i = 0; i < 100000; ++i) objects += R"({"a":)";
    objects += "1" + std::string(100000, '}');
    EXPECT_FALSE(readingFromBody(R"({"status":)" + objects + "}"));
    // Brackets inside strings are text, not nesting.
    const auto inText = readingFromBody(R"({"value":5.4,"phrase":")" + std::string(1000, '[') + R"(\"["})");
    ASSERT_TRUE(inText);
    EXPECT_EQ(inText->phrase, std::string(1000, '[') + "\"[");
}

// Valid JSON is not enough: an array and a number are refused like broken text. An empty object
// does give a reading, though an empty one.
TEST(ReadingConversion, OnlyAnObjectBodyIsAReading) {
    EXPECT_TRUE(readingFromBody("{}"));
    EXPECT_FALSE(readingFromBody("[]"));
    EXPECT_FALSE(readingFromBody("5"));
    EXPECT_FALSE(readingFromBody("not json"));
    EXPECT_FALSE(readingFromBody(""));
}

}  // namespace
}  // namespace glucolamp
