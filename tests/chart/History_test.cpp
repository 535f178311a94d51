/*
 * Feeds literal server answers to the history conversion and compares the resulting points. Almost
 * all cases are rows of one table, run by a single parameterized test that passes status and body
 * to `historyFromAnswer`. A separate test gives `historyFromBody` an extremely nested body.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/History.h"

namespace glucolamp {
namespace {

struct AnswerCase {
    const char* name;
    std::int64_t status;
    std::string body;
    // Empty both for a valid empty list and for an answer refused as a whole; the comparison can't
    // tell these apart.
    std::vector<HistoryPoint> points;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class HistoryAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(HistoryAnswer, ConvertsToPoints) {
    const auto& c = GetParam();
    EXPECT_EQ(historyFromAnswer(c.status, c.body), c.points);
}

const std::string kGood = R"({"points": [[1700000000, 5.4], [1700000300, 6]]})";
const std::vector<HistoryPoint> kGoodPoints{{1700000000, 5.4}, {1700000300, 6}};

// An element with the wrong count of numbers is skipped alone, but a member that isn't a number
// empties the whole result. The second rule wins: `[3, 4, "5"]` would be skipped for its length,
// yet its string still discards `[1, 2]`. 1e400 exceeds the largest double, about 1.8e308, and
// counts as bad too.
INSTANTIATE_TEST_SUITE_P(
    Chart, HistoryAnswer,
    ::testing::Values(
        AnswerCase{"good", 200, kGood, kGoodPoints},
        AnswerCase{"other_keys_ignored", 200, R"({"unit": "mmol", "points": [[1, 2]], "x": null})", {{1, 2}}},
        AnswerCase{"empty_points", 200, R"({"points": []})", {}},
        AnswerCase{"one_number_skipped", 200, R"({"points": [[1, 2], [3]]})", {{1, 2}}},
        AnswerCase{"three_numbers_skipped", 200, R"({"points": [[1, 2, 3], [4, 5]]})", {{4, 5}}},
        AnswerCase{"empty_element_skipped", 200, R"({"points": [[], [4, 5]]})", {{4, 5}}},
        AnswerCase{"quoted_number_empties_all", 200, R"({"points": [[1, 2], [3, "4"]]})", {}},
        AnswerCase{"null_element_empties_all", 200, R"({"points": [[1, 2], null]})", {}},
        AnswerCase{"null_number_empties_all", 200, R"({"points": [[1, 2], [3, null]]})", {}},
        AnswerCase{"boolean_empties_all", 200, R"({"points": [[1, 2], [3, true]]})", {}},
        AnswerCase{"nested_array_empties_all", 200, R"({"points": [[1, 2], [3, [4]]]})", {}},
        AnswerCase{"bad_member_in_skipped_element_empties_all", 200, R"({"points": [[1, 2], [3, 4, "5"]]})", {}},
        AnswerCase{"overflowing_number_empties_all", 200, R"({"points": [[1, 2], [3, 1e400]]})", {}},
        AnswerCase{"fraction_kept_integer_value", 200, R"({"points": [[1700000000.25, 7]]})", {{1700000000.25, 7.0}}},
        AnswerCase{"order_kept", 200, R"({"points": [[300, 1], [100, 2], [200, 3]]})", {{300, 1}, {100, 2}, {200, 3}}},
        AnswerCase{"top_level_array", 200, R"([[1, 2]])", {}},
        AnswerCase{"no_points", 200, R"({"data": [[1, 2]]})", {}},
        AnswerCase{"points_null", 200, R"({"points": null})", {}},
        AnswerCase{"points_object", 200, R"({"points": {"0": [1, 2]}})", {}},
        AnswerCase{"points_number", 200, R"({"points": 5})", {}}, AnswerCase{"not_json", 200, "<html>502</html>", {}},
        AnswerCase{"trailing_garbage", 200, kGood + "x", {}}, AnswerCase{"status_500_ignored", 500, kGood, {}},
        AnswerCase{"status_401_ignored", 401, kGood, {}}, AnswerCase{"no_response_status_0", 0, kGood, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryBody, DeepNestingIsRefusedWithoutCrashing) {
    // The brackets balance, so nesting is the only strain: code that recurses once per level would
    // go 100000 calls deep and could exhaust the stack.
    const std::string deep = R"({"points": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_TRUE(historyFromBody(deep).empty());
}

}  // namespace
}  // namespace glucolamp
