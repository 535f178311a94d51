/*
 * Tables for the rules that turn one poll's answer into a change of state, called directly with a
 * fixed clock and no App. The first group settles when a reading's "ts" counts as a measurement
 * time. The second compares a held and an incoming reading by such times, so that an older one
 * cannot replace a newer one. The last puts status, body and held reading together into the full
 * decision: what to show, which error to report, and whether to delete the token or check alerts.
 */
#include "app/PollDecision.h"

#include <gtest/gtest.h>

#include "support/ReadingOf.h"

namespace glucolamp {
namespace {

using test::readingOf;

// A clock of present-day size, so that 4102444800 lies ahead of it; the later tables use the
// smaller kNow.
constexpr Time kTrustNow = 1'800'000'000;

struct TrustCase {
    const char* name;
    std::string ts;  // empty: no "ts"
    bool trusted;
};
// GoogleTest finds this function by its name and prints the case name on a failure instead of the
// struct's bytes.
void PrintTo(const TrustCase& c, std::ostream* os) {
    *os << c.name;
}

class MeasurementTime : public ::testing::TestWithParam<TrustCase> {};

TEST_P(MeasurementTime, TrustedUpToTwoMinutesAhead) {
    const auto& c = GetParam();
    const Reading r = c.ts.empty() ? readingOf({{"value", "5"}}) : readingOf({{"ts", c.ts}});
    EXPECT_EQ(trustedMeasurementTime(r, kTrustNow).has_value(), c.trusted);
    // Untrusted means a "ts" that reads as a number but fails the check. A missing one or "вчера"
    // is neither trusted nor untrusted, so both functions answer no.
    EXPECT_EQ(hasUntrustedMeasurementTime(r, kTrustNow), !c.ts.empty() && !c.trusted && readNumber(c.ts).has_value());
}

// The limit is inclusive: 120 s ahead passes, 120.5 s does not. A finite time has no lower limit
// here, so -1e300 passes while -inf fails.
INSTANTIATE_TEST_SUITE_P(Table, MeasurementTime,
                         ::testing::Values(TrustCase{"Past", numberText(kTrustNow - 300), true},
                                           TrustCase{"Now", numberText(kTrustNow), true},
                                           TrustCase{"AtTheTolerance", numberText(kTrustNow + 120), true},
                                           TrustCase{"JustBeyond", numberText(kTrustNow + 120.5), false},
                                           TrustCase{"AnHourAhead", numberText(kTrustNow + 3600), false},
                                           TrustCase{"Year2100", "4102444800", false},
                                           TrustCase{"Infinity", "Infinity", false},
                                           TrustCase{"MinusInf", "-inf", false}, TrustCase{"Nan", "nan", false},
                                           TrustCase{"Huge", "1e300", false}, TrustCase{"FarPast", "-1e300", true},
                                           TrustCase{"Missing", "", false}, TrustCase{"NotANumber", "вчера", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TsCase {
    const char* name;
    std::optional<std::string> held;      // absent: no "ts" key
    std::optional<std::string> incoming;  // absent: no "ts" key
    bool replaces;
};
void PrintTo(const TsCase& c, std::ostream* os) {
    *os << c.name;
}

// Both readings get the same value, so only "ts" can decide; an absent one leaves the key out
// instead of storing an empty text.
Reading withTs(const std::optional<std::string>& ts) {
    test::Members members{{"value", "5.4"}};
    if (ts) members.emplace_back("ts", *ts);
    return readingOf(members);
}

// The clock of these tables: every plain "ts" below lies in its past.
constexpr Time kNow = 1000;

class TsRule : public ::testing::TestWithParam<TsCase> {};

// With the clock at 1000 the limit is 1120: a reading held at 1120 is trusted and drops an
// incoming 990, while one held at 1120.5 gives way to it.
TEST_P(TsRule, OlderReadingsAreDropped) {
    const auto& c = GetParam();
    EXPECT_EQ(replacesHeld(withTs(c.held), withTs(c.incoming), kNow), c.replaces);
}

// A held trusted time beats an incoming reading whose "ts" is missing or no number, but an
// incoming nan gets through. The comparison is numeric, so 500 and 500.0 are equal, and an equal
// time replaces.
INSTANTIATE_TEST_SUITE_P(Table, TsRule,
                         ::testing::Values(TsCase{"Newer", "500", "501", true}, TsCase{"Equal", "500", "500.0", true},
                                           TsCase{"Older", "500", "400", false},
                                           TsCase{"IncomingWithoutTs", "500", std::nullopt, false},
                                           TsCase{"IncomingTsNotANumber", "500", "вчера", false},
                                           TsCase{"HeldWithoutTs", std::nullopt, "400", true},
                                           TsCase{"NeitherHasTs", std::nullopt, std::nullopt, true},
                                           TsCase{"HeldTsNotANumber", "вчера", std::nullopt, true},
                                           TsCase{"StringAndNumberAlike", "500.5", "500.5", true},
                                           TsCase{"IncomingNan", "500", "nan", true},
                                           TsCase{"HeldNan", "nan", "400", true},
                                           // A held "ts" that is no time to trust holds nothing back.
                                           TsCase{"HeldNanIncomingWithoutTs", "nan", std::nullopt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A "ts" ahead of the clock by more than the tolerance, or not finite, is no measurement time:
// such a reading is shown as it came, and never makes a later one count as older.
INSTANTIATE_TEST_SUITE_P(FromTheFuture, TsRule,
                         ::testing::Values(TsCase{"HeldAnHourAhead", "4600", "990", true},
                                           TsCase{"HeldInTheYear2100", "4102444800", "990", true},
                                           TsCase{"HeldInfinity", "Infinity", "990", true},
                                           TsCase{"HeldInf", "inf", "990", true},
                                           TsCase{"Held1e300", "1e300", "990", true},
                                           TsCase{"HeldAheadIncomingWithoutTs", "4600", std::nullopt, true},
                                           TsCase{"HeldJustWithinTolerance", "1120", "990", false},
                                           TsCase{"HeldJustBeyondTolerance", "1120.5", "990", true},
                                           TsCase{"IncomingFromTheFuture", "990", "4600", true},
                                           TsCase{"IncomingMinusInfinity", "990", "-inf", true},
                                           TsCase{"IncomingOlderStillDropped", "990", "900", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PollCase {
    const char* name;
    Reading held;
    std::optional<PollAnswer> answer;
    // Absent and empty differ: absent keeps the held reading, an empty Reading clears it.
    std::optional<Reading> data;
    // Tells whether the service answered properly, not whether the reading was taken: an older
    // reading still counts as a good answer, but brings no alert check.
    bool answeredWell;
    std::string lastError;
    bool deleteToken;
    bool checkAlerts;
};
void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

class Decision : public ::testing::TestWithParam<PollCase> {};

TEST_P(Decision, FollowsTheTable) {
    const auto& c = GetParam();
    const PollDecision d = decidePoll(c.held, c.answer, kNow);
    EXPECT_EQ(d.reading, c.data);
    EXPECT_EQ(d.answeredWell, c.answeredWell);
    EXPECT_EQ(d.lastError, c.lastError);
    EXPECT_EQ(d.deleteToken, c.deleteToken);
    EXPECT_EQ(d.checkAlerts, c.checkAlerts);
}

const Reading kHeld = readingOf({{"value", "5.4"}, {"ts", "500"}});

// Losing the connection keeps the held reading, while a bad status or body clears it; 204 counts
// as bad too. The 401 body carries a value that must be ignored, and only that row deletes the
// token. "{}" is a valid, empty reading, whereas "[]" is an error despite its 200. A null phrase
// is expected to vanish, and "5.4" as a string equals the number.
INSTANTIATE_TEST_SUITE_P(
    Table, Decision,
    ::testing::Values(
        PollCase{"NoAnswer", kHeld, std::nullopt, std::nullopt, false, "нет связи с сервером", false, false},
        PollCase{"Accepted", kHeld, PollAnswer{200, R"({"value":6.1,"ts":530,"phrase":null})"},
                 readingOf({{"value", "6.1"}, {"ts", "530"}}), true, "", false, true},
        PollCase{"SameTsAcceptedAgain", kHeld, PollAnswer{200, R"({"value":"5.4","ts":"500"})"}, kHeld, true, "", false,
                 true},
        PollCase{"OlderKept", kHeld, PollAnswer{200, R"({"value":4,"ts":400})"}, std::nullopt, true, "", false, false},
        PollCase{"EmptyObjectAcceptedWhenNothingHeld", {}, PollAnswer{200, "{}"}, Reading{}, true, "", false, true},
        PollCase{"EmptyArray", kHeld, PollAnswer{200, "[]"}, Reading{}, false, "сервер ответил 200", false, false},
        PollCase{"NotJson", kHeld, PollAnswer{200, "<html>"}, Reading{}, false, "сервер ответил 200", false, false},
        PollCase{"Unauthorized", kHeld, PollAnswer{401, R"({"value":1})"}, Reading{}, false, "войдите в аккаунт", true,
                 false},
        PollCase{"ServerError", kHeld, PollAnswer{500, "{}"}, Reading{}, false, "сервер ответил 500", false, false},
        PollCase{"NoContent", kHeld, PollAnswer{204, ""}, Reading{}, false, "сервер ответил 204", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp
