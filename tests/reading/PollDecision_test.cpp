/*
 * Checks the two choices made after a poll: whether an incoming reading may replace the held one,
 * and what follows from the answer as a whole. The first table drives replacesHeld with "ts" texts
 * alone. The second drives decidePoll with a status and a JSON body, and meets the same rule again
 * from there: against a held 500, a "ts" of 530 is accepted and 400 is not.
 */
#include "reading/PollDecision.h"

#include <gtest/gtest.h>

#include "support/ReadingOf.h"

namespace glucolamp {
namespace {

using Outcome = PollDecision::Outcome;
using test::readingOf;

struct TsCase {
    const char* name;
    std::optional<std::string> held;      // absent: no "ts" key
    std::optional<std::string> incoming;  // absent: no "ts" key
    bool replaces;
};
// gtest finds this by the parameter's type and prints the name where a case fails. Without it the
// struct would appear as raw bytes.
void PrintTo(const TsCase& c, std::ostream* os) {
    *os << c.name;
}

// An absent ts leaves the key out altogether, which is a different case from a text that is no
// number. The value is the same on both sides, so "ts" alone can decide.
Reading withTs(const std::optional<std::string>& ts) {
    test::Members members{{"value", "5.4"}};
    if (ts) members.emplace_back("ts", *ts);
    return readingOf(members);
}

class TsRule : public ::testing::TestWithParam<TsCase> {};

// The rule is "not older" rather than "newer": equal times replace, so 500.0 takes the place of
// 500. A held reading with a usable time does not give way to one without. If the held one has no
// usable time, the incoming reading is taken whatever it carries.
TEST_P(TsRule, OlderReadingsAreDropped) {
    const auto& c = GetParam();
    EXPECT_EQ(replacesHeld(withTs(c.held), withTs(c.incoming)), c.replaces);
}

// NaN is neither older nor newer than anything, so a comparison with it does not find the incoming
// reading older, and it replaces.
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
                                           // "nan" reads as a number, so a reading without "ts" stays out.
                                           TsCase{"HeldNanIncomingWithoutTs", "nan", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PollCase {
    const char* name;
    Reading held;
    // Absent when no answer came at all, as opposed to an answer with a bad status.
    std::optional<PollAnswer> answer;
    Outcome outcome;
    // Absent and empty differ. No answer and an older reading give no reading at all, while a 401,
    // another refused status or a body that is no object gives an empty one.
    std::optional<Reading> data;
    // Tells whether the service answered properly, not whether anything new came: it is true for
    // an older reading that is dropped.
    bool answeredWell;
    std::string lastError;
    // True for a 401 alone: the other failures leave the token in place, so a server error does
    // not sign the user out.
    bool deleteToken;
    // Goes with an accepted reading, including one whose "ts" equals the held one.
    bool checkAlerts;
};
void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

class Decision : public ::testing::TestWithParam<PollCase> {};

// EXPECT rather than ASSERT lets one run show each field in which a row differs.
TEST_P(Decision, FollowsTheTable) {
    const auto& c = GetParam();
    const PollDecision d = decidePoll(c.held, c.answer);
    EXPECT_EQ(d.outcome, c.outcome);
    EXPECT_EQ(d.reading, c.data);
    EXPECT_EQ(d.answeredWell, c.answeredWell);
    EXPECT_EQ(d.lastError, c.lastError);
    EXPECT_EQ(d.deleteToken, c.deleteToken);
    EXPECT_EQ(d.checkAlerts, c.checkAlerts);
}

// Its "ts" of 500 is what the bodies in the table are measured against.
const Reading kHeld = readingOf({{"value", "5.4"}, {"ts", "500"}});

// Only 200 can bring a reading: 204 is refused like 500. The 401 row carries a value in its body,
// which must be ignored. In the Accepted row the null phrase is left out, so the result equals a
// reading made of value and ts alone. The strings "5.4" and "500" must give the same reading as
// the held one.
INSTANTIATE_TEST_SUITE_P(
    Table, Decision,
    ::testing::Values(PollCase{"NoAnswer", kHeld, std::nullopt, Outcome::NoAnswer, std::nullopt, false,
                               "нет связи с сервером", false, false},
                      PollCase{"Accepted", kHeld, PollAnswer{200, R"({"value":6.1,"ts":530,"phrase":null})"},
                               Outcome::Accepted, readingOf({{"value", "6.1"}, {"ts", "530"}}), true, "", false, true},
                      PollCase{"SameTsAcceptedAgain", kHeld, PollAnswer{200, R"({"value":"5.4","ts":"500"})"},
                               Outcome::Accepted, kHeld, true, "", false, true},
                      PollCase{"OlderKept", kHeld, PollAnswer{200, R"({"value":4,"ts":400})"}, Outcome::Kept,
                               std::nullopt, true, "", false, false},
                      PollCase{"EmptyObjectAcceptedWhenNothingHeld",
                               {},
                               PollAnswer{200, "{}"},
                               Outcome::Accepted,
                               Reading{},
                               true,
                               "",
                               false,
                               true},
                      PollCase{"EmptyArray", kHeld, PollAnswer{200, "[]"}, Outcome::NotAReading, Reading{}, false,
                               "сервер ответил 200", false, false},
                      PollCase{"NotJson", kHeld, PollAnswer{200, "<html>"}, Outcome::NotAReading, Reading{}, false,
                               "сервер ответил 200", false, false},
                      PollCase{"Unauthorized", kHeld, PollAnswer{401, R"({"value":1})"}, Outcome::SignedOut, Reading{},
                               false, "войдите в аккаунт", true, false},
                      PollCase{"ServerError", kHeld, PollAnswer{500, "{}"}, Outcome::Refused, Reading{}, false,
                               "сервер ответил 500", false, false},
                      PollCase{"NoContent", kHeld, PollAnswer{204, ""}, Outcome::Refused, Reading{}, false,
                               "сервер ответил 204", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp
