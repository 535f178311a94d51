/*
 * Checks the texts and looks derived from a held reading: its age in minutes, the short title, the
 * title for places without colour, the tooltip, and the display state with its title style. The
 * tables describe a reading by its members as text and time by seconds back from a fixed kNow, so
 * no test depends on the real clock. Two ages run side by side: that of the measurement, from
 * "ts", and that of the last good answer, which the display state and the tooltip go by.
 */
#include "reading/StatusTexts.h"

#include <gtest/gtest.h>

#include <limits>

#include "reading/DisplayState.h"
#include "support/ReadingOf.h"

namespace glucolamp {
namespace {

using test::Members;
using test::readingOf;

// Stands for the current time in each test here. Cases are written relative to it, so changing it
// should not change an expected text.
constexpr Time kNow = 1'800'000'000;

// Goes through numberText so that fractions survive: 60.9 gives a "ts" ending in 39.1. A negative
// argument gives a time in the future.
std::string secondsAgo(double seconds) {
    return numberText(kNow - seconds);
}

struct AgeCase {
    const char* name;
    std::string ts;
    // Absent when no age can be told, which is not the same as 0, a measurement made just now or
    // stamped ahead of the clock.
    std::optional<std::int64_t> minutes;
};
void PrintTo(const AgeCase& c, std::ostream* os) {
    *os << c.name;
}

class MeasurementAge : public ::testing::TestWithParam<AgeCase> {};

// Minutes are cut off, not rounded: 119 seconds are 1 minute. A time ahead of the clock gives 0,
// be it by 30 seconds or two hours. A "ts" that is infinite, NaN or so large that the minutes do
// not fit 64 bits gives none.
TEST_P(MeasurementAge, WholeMinutesNeverNegative) {
    const Reading data = readingOf({{"ts", GetParam().ts}});
    EXPECT_EQ(measurementAge(data, kNow), GetParam().minutes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeasurementAge,
    ::testing::Values(AgeCase{"Now", secondsAgo(0), 0}, AgeCase{"FiftyNineSeconds", secondsAgo(59), 0},
                      AgeCase{"SixtySeconds", secondsAgo(60), 1}, AgeCase{"OneHundredNineteen", secondsAgo(119), 1},
                      AgeCase{"FractionTruncated", secondsAgo(60.9), 1}, AgeCase{"TenMinutes", secondsAgo(600), 10},
                      AgeCase{"HalfAMinuteAhead", secondsAgo(-30), 0}, AgeCase{"MinuteAhead", secondsAgo(-60), 0},
                      AgeCase{"TwoHoursAhead", secondsAgo(-7200), 0}, AgeCase{"Missing", "", std::nullopt},
                      AgeCase{"NotANumber", "вчера", std::nullopt}, AgeCase{"Infinite", "inf", std::nullopt},
                      AgeCase{"MinusInfinite", "-inf", std::nullopt}, AgeCase{"Nan", "nan", std::nullopt},
                      AgeCase{"BeyondInt64", "1e300", std::nullopt},
                      AgeCase{"FarPastBeyondInt64", "-1e300", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
    const char* name;
    Members data;  // as the service sent them
    std::string title;
};
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs with two tables, one of ordinary readings and one of members no proper reading would have.
class ShortText : public ::testing::TestWithParam<TitleCase> {};

// The age appears above 10 whole minutes: 659 seconds are still 10 and show nothing, 660 are 11
// and show "·11м". Without a value in range the title is the dash alone, and arrow and age are
// dropped with it. An arrow longer than six characters is cut to five and an ellipsis, so 99999
// letters come out as "xxxxx…" and the age after them stays visible.
TEST_P(ShortText, ValueArrowAndAgeOnceOld) {
    EXPECT_EQ(shortText(readingOf(GetParam().data), kNow), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortText,
    ::testing::Values(
        TitleCase{"NothingHeld", {}, "—"}, TitleCase{"CommaIsNotANumber", {{"value", "5,4"}, {"arrow", "→"}}, "—"},
        TitleCase{"NoValueNoArrowNoAge", {{"arrow", "→"}, {"ts", secondsAgo(3600)}}, "—"},
        TitleCase{"ValueAndArrow", {{"value", "5.43"}, {"arrow", "↗"}, {"ts", secondsAgo(180)}}, "5,4↗"},
        TitleCase{"TenMinutesShowsNoAge", {{"value", "5.43"}, {"arrow", "↗"}, {"ts", secondsAgo(659)}}, "5,4↗"},
        TitleCase{"ElevenMinutesShowsTheAge", {{"value", "5.43"}, {"arrow", "↗"}, {"ts", secondsAgo(660)}}, "5,4↗·11м"},
        TitleCase{"AgeWithoutArrow", {{"value", "7"}, {"ts", secondsAgo(7200)}}, "7,0·120м"},
        TitleCase{"NoUsableTsNoAge", {{"value", "7"}, {"ts", "nan"}}, "7,0"},
        TitleCase{"FromTheFuture", {{"value", "7"}, {"ts", secondsAgo(-7200)}}, "7,0"},
        TitleCase{"NearestDoubleAboveHalf", {{"value", "5.45"}}, "5,5"},
        TitleCase{"ExactTieToEven", {{"value", "5.25"}}, "5,2"},
        TitleCase{"NegativeIsNoReading", {{"value", "-0.04"}}, "—"}, TitleCase{"Integral", {{"value", "12"}}, "12,0"},
        TitleCase{"ArrowUnchanged", {{"value", "3.9"}, {"arrow", " ↓↓ "}}, "3,9 ↓↓ "}),
    [](const auto& info) { return std::string(info.param.name); });

// GNOME Shell shows the title as text without its colour: an old reading says so in words.
struct PlainTitleCase {
    const char* name;
    Members data;
    double silentSeconds;  // since the last good answer
    std::string title;
};
void PrintTo(const PlainTitleCase& c, std::ostream* os) {
    *os << c.name;
}

class PlainTitle : public ::testing::TestWithParam<PlainTitleCase> {};

TEST_P(PlainTitle, AnOldReadingCarriesItsAge) {
    const auto& c = GetParam();
    const Reading data = readingOf(c.data);
    // The cases give a span; the functions take the moment of the last good answer.
    const Time lastOk = kNow - c.silentSeconds;
    // The state is computed from the same data and times, as the text depends on it: a stale state
    // is what calls for an age below the title's own limit.
    EXPECT_EQ(plainTitle(data, displayState(data, lastOk, kNow), lastOk, kNow), c.title);
}

// In TsAhead the measurement counts as 0 minutes old and the silence as 240 / 60 = 4, and the
// larger is shown. In TitleHasItsAge the title already ends in 15 minutes and nothing is added.
// Without a value there is nothing to date, so the dash stays alone after 600 seconds.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainTitle,
    ::testing::Values(
        // Fresh: as the title.
        PlainTitleCase{"Fresh", {{"value", "5.43"}, {"arrow", "→"}, {"ts", secondsAgo(120)}}, 30, "5,4→"},
        PlainTitleCase{"AtTheStaleEdge", {{"value", "5.43"}, {"arrow", "→"}, {"ts", secondsAgo(200)}}, 180, "5,4→"},
        // Grey elsewhere from 181 s on; the title alone would show its age only after 10 minutes.
        PlainTitleCase{"JustStale", {{"value", "5.43"}, {"arrow", "→"}, {"ts", secondsAgo(200)}}, 181, "5,4→·3м"},
        PlainTitleCase{"StaleForSeven", {{"value", "5.43"}, {"arrow", "→"}, {"ts", secondsAgo(450)}}, 420, "5,4→·7м"},
        // The title's own age is not given twice.
        PlainTitleCase{"TitleHasItsAge", {{"value", "5.43"}, {"arrow", "→"}, {"ts", secondsAgo(900)}}, 600, "5,4→·15м"},
        // Without a usable "ts": the server's silence.
        PlainTitleCase{"NoTs", {{"value", "5.43"}, {"arrow", "→"}}, 300, "5,4→·5м"},
        // A measurement stamped ahead of the clock is as old as the silence at least.
        PlainTitleCase{"TsAhead", {{"value", "5.43"}, {"ts", secondsAgo(-120)}}, 240, "5,4·4м"},
        // "нет данных" is grey though fresh: the measurement's age says how old the value is.
        PlainTitleCase{
            "NoDataStatus", {{"value", "6.1"}, {"status", "нет данных"}, {"ts", secondsAgo(130)}}, 10, "6,1·2м"},
        PlainTitleCase{"NoValue", {{"status", "нет данных"}}, 600, "—"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the service may send that is no reading: the title says so ("—"), or shows what it can in
// a few characters.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ShortText,
    ::testing::Values(
        TitleCase{"LargestDouble", {{"value", "1e308"}}, "—"}, TitleCase{"Nan", {{"value", "NaN"}}, "—"},
        TitleCase{"Infinity", {{"value", "Infinity"}}, "—"}, TitleCase{"MinusInf", {{"value", "-inf"}}, "—"},
        TitleCase{"Zero", {{"value", "0"}}, "—"}, TitleCase{"ThirtyDigits", {{"value", std::string(30, '9')}}, "—"},
        TitleCase{"JustAboveTheRange", {{"value", "1000.01"}}, "—"},
        TitleCase{"TopOfTheRange", {{"value", "1000"}}, "1000,0"}, TitleCase{"MgPerDl", {{"value", "612"}}, "612,0"},
        TitleCase{"SmallMmol", {{"value", "0.6"}}, "0,6"},
        TitleCase{"LongArrowKeepsTheAge",
                  {{"value", "5.4"}, {"arrow", std::string(100'000 / 3 * 3, 'x')}, {"ts", secondsAgo(3600)}},
                  "5,4xxxxx…·60м"},
        TitleCase{"ArrowCutBetweenFlags", {{"value", "5.4"}, {"arrow", "🇷🇺🇷🇺🇷🇺🇷🇺🇷🇺🇷🇺🇷🇺"}}, "5,4🇷🇺🇷🇺🇷🇺🇷🇺🇷🇺…"},
        TitleCase{"ArrowOfSixKept", {{"value", "5.4"}, {"arrow", "↓↓↓↓↓↓"}}, "5,4↓↓↓↓↓↓"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TooltipCase {
    const char* name;
    Members data;          // as the service sent them
    double silentSeconds;  // since the last good answer
    // Matters only while nothing is held: the PhraseAlone row has an error too, and the tooltip
    // does not show it.
    std::string lastError;
    std::string tooltip;
};
void PrintTo(const TooltipCase& c, std::ostream* os) {
    *os << c.name;
}

class Tooltip : public ::testing::TestWithParam<TooltipCase> {};

// With nothing held, the last error is the text, or "нет данных" if there is none, however long
// the silence. Otherwise the phrase is shown, and from 180 seconds of silence it follows a note
// with the whole minutes, 600 giving 10. If the phrase is missing, the status takes its place
// where there is one.
TEST_P(Tooltip, WhyNothingIsHeldOrThePhrase) {
    const auto& c = GetParam();
    EXPECT_EQ(tooltip(readingOf(c.data), kNow - c.silentSeconds, c.lastError, kNow), c.tooltip);
}

// In Connecting the span is chosen so that kNow minus it comes back to kNever, the time of a last
// answer that has not happened. The phrase with a NUL needs its length of 25 bytes, or the string
// would end after the first word; the NUL is then left out of the tooltip. A clock set back gives
// a negative silence, which counts as none.
INSTANTIATE_TEST_SUITE_P(
    Table, Tooltip,
    ::testing::Values(
        TooltipCase{"Connecting", {}, kNow - kNever, "подключение…", "Glucolamp: подключение…"},
        TooltipCase{"EmptyGoodAnswer", {}, 0, "", "Glucolamp: нет данных"},
        TooltipCase{"ServerAnswered", {}, 0, "сервер ответил 500", "Glucolamp: сервер ответил 500"},
        TooltipCase{"PhraseAlone", {{"phrase", "В норме"}}, 179, "нет связи с сервером", "В норме"},
        TooltipCase{"JustUnderThreeMinutes", {{"phrase", "В норме"}}, 179.9, "", "В норме"},
        TooltipCase{"ThreeMinutes", {{"phrase", "В норме"}}, 180, "", "Нет связи с сервером 3 мин. Последнее: В норме"},
        TooltipCase{"NoPhraseSilent", {{"value", "5"}}, 600, "", "Нет связи с сервером 10 мин. Последнее: нет данных"},
        TooltipCase{"NoPhrase", {{"value", "5"}}, 0, "", "Glucolamp: нет данных"},
        TooltipCase{"NoPhraseButAStatus", {{"status", "норма"}}, 0, "", "Glucolamp: норма"},
        TooltipCase{"PhraseWithNul", {{"phrase", std::string("Сахар\0 в норме", 25)}}, 0, "", "Сахар в норме"},
        TooltipCase{"ClockSetBack", {{"phrase", "В норме"}}, -3600, "", "В норме"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StateCase {
    const char* name;
    Members data;  // as the service sent them
    // Seconds; at 181 the reading is stale, at exactly 180 still fresh. The tooltip already speaks
    // of a lost connection at 180.
    double sinceLastOk;
    DisplayState state;
};
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayStates : public ::testing::TestWithParam<StateCase> {};

// An empty reading comes first, then silence, then the status "нет данных", and each gives Stale.
// Low is looked for before High, so a status with both words is Low. What is left, a missing
// status included, is Normal.
TEST_P(DisplayStates, FirstRuleThatAppliesWins) {
    const auto& c = GetParam();
    EXPECT_EQ(displayState(readingOf(c.data), kNow - c.sinceLastOk, kNow), c.state);
}

// The words are found inside a longer status, such as "срочно низкий". The letter й may arrive as
// и with a combining breve and has to match all the same, but a capital letter does not match.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayStates,
    ::testing::Values(StateCase{"RightAfterLaunch", {}, kNow - kNever, DisplayState::Stale},
                      StateCase{"EmptyEvenIfFresh", {}, 0, DisplayState::Stale},
                      StateCase{"StalenessWinsOverLow", {{"status", "низкий"}}, 181, DisplayState::Stale},
                      StateCase{"ExactlyThreeMinutesIsFresh", {{"status", "низкий"}}, 180, DisplayState::Low},
                      StateCase{"NoData", {{"status", "нет данных"}, {"value", "5"}}, 10, DisplayState::Stale},
                      StateCase{"UrgentLow", {{"status", "срочно низкий"}}, 10, DisplayState::Low},
                      StateCase{"DecomposedLow", {{"status", "низки\u0438\u0306"}}, 10, DisplayState::Low},
                      StateCase{"VeryHigh", {{"status", "очень высокий"}}, 10, DisplayState::High},
                      StateCase{"BothWordsLowFirst", {{"status", "высокий низкий"}}, 10, DisplayState::Low},
                      StateCase{"CaseSensitive", {{"status", "Низкий"}}, 10, DisplayState::Normal},
                      StateCase{"InRange", {{"status", "норма"}}, 10, DisplayState::Normal},
                      StateCase{"MissingStatus", {{"value", "5"}}, 10, DisplayState::Normal}),
    [](const auto& info) { return std::string(info.param.name); });

// The font is the same in all four states; the colour alone tells them apart.
TEST(DisplayLook, TitleStylePerState) {
    struct Look {
        DisplayState state;
        Color::Name title;
    };
    const Look looks[] = {
        {DisplayState::Stale, Color::Name::SecondaryText},
        {DisplayState::Low, Color::Name::Low},
        {DisplayState::High, Color::Name::High},
        {DisplayState::Normal, Color::Name::Text},
    };
    for (const auto& look : looks) {
        const TextStyle style = titleStyle(look.state);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ(style.font, (Font{Font::Family::MonospacedDigits, 13, Font::Weight::Medium}));
        EXPECT_EQ(style.color, Color::named(look.title));
    }
}

// Converting a double outside the range of the integer type is undefined in C++, so the range has
// to be checked first. It is lopsided: -2^63 is a valid integer, 2^63 is one too many, and the
// nearest double below it is 1024 less. NaN gives nothing.
TEST(Int64Truncation, TowardZeroWithinRangeOnly) {
    // Toward zero gives -59, where rounding down would give -60.
    EXPECT_EQ(truncatedToInt64(-59.9), -59);
    EXPECT_EQ(truncatedToInt64(-60.5), -60);
    EXPECT_EQ(truncatedToInt64(9223372036854774784.0), 9223372036854774784);  // the largest double below 2^63
    EXPECT_EQ(truncatedToInt64(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(truncatedToInt64(9223372036854775808.0));
    EXPECT_FALSE(truncatedToInt64(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace glucolamp
