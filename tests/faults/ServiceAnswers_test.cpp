// Answers that no sound service sends, through the whole path: the real curl against the sample
// service, the App on fakes. None may crash or hang the application, lose the token or end in
// anything but a defined state.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "faults/ServicePaths.h"

namespace glucolamp {
namespace {

using test::ExchangeResult;
using test::PathResults;
using test::ScriptedAnswer;

constexpr PathResults kUsable{ExchangeResult::Usable, ExchangeResult::Usable, ExchangeResult::Usable};
constexpr PathResults kUnusable{ExchangeResult::Unusable, ExchangeResult::Unusable, ExchangeResult::Unusable};
constexpr PathResults kNoAnswer{ExchangeResult::NoAnswer, ExchangeResult::NoAnswer, ExchangeResult::NoAnswer};

// The usable answer with a member padded so that the body is `size` bytes long.
std::string paddedTo(std::size_t size) {
    std::string body = test::ServicePaths::usableBody();
    const std::string member = R"(,"pad":"")";
    body.insert(body.size() - 1, member);
    body.insert(body.size() - 2, std::string(size - body.size(), 'x'));
    return body;
}

ScriptedAnswer raw(std::string bytes) {
    ScriptedAnswer answer;
    answer.raw = std::move(bytes);
    return answer;
}

ScriptedAnswer cutAfter(std::size_t bytes) {
    ScriptedAnswer answer{200, test::ServicePaths::usableBody()};
    answer.truncateAfter = bytes;
    return answer;
}

struct AnswerCase {
    const char* name;
    std::function<ScriptedAnswer()> answer;
    PathResults results;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class ServiceAnswers : public test::ServicePaths, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ServiceAnswers, EndInTheDefinedState) {
    EXPECT_EQ(eachPath(GetParam().answer()), GetParam().results);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceAnswers,
    ::testing::Values(AnswerCase{"Usable",
                                 [] {
                                     return ScriptedAnswer{200, test::ServicePaths::usableBody()};
                                 },
                                 kUsable},
                      AnswerCase{"LargestBodyRead",
                                 [] {
                                     return ScriptedAnswer{200, paddedTo(ServiceClient::kMaxBodyBytes)};
                                 },
                                 kUsable},
                      // Read whole, 40 MB held memory and the main thread while it was parsed.
                      AnswerCase{"FortyMegabytes",
                                 [] {
                                     ScriptedAnswer answer{200, std::string(1 << 10, ' ')};
                                     answer.repeat = 40 << 10;
                                     return answer;
                                 },
                                 kNoAnswer},
                      // Built, a member nested this deep took tens of megabytes that stayed with
                      // the process; written out recursively, it overflowed the stack. Refused
                      // from the bytes, before anything is built.
                      AnswerCase{"DeeplyNestedMember",
                                 [] {
                                     std::string body = test::ServicePaths::usableBody();
                                     body.insert(body.size() - 1,
                                                 R"(,"deep":)" + std::string(100000, '[') + std::string(100000, ']'));
                                     return ScriptedAnswer{200, body};
                                 },
                                 kUnusable},
                      AnswerCase{"NestingNeverClosed",
                                 [] {
                                     return ScriptedAnswer{200, std::string(100000, '[')};
                                 },
                                 kUnusable},
                      AnswerCase{"InvalidUtf8",
                                 [] {
                                     std::string body = test::ServicePaths::usableBody();
                                     body.insert(body.find("норма") + 2, "\xff");  // inside the string
                                     return ScriptedAnswer{200, body};
                                 },
                                 kUnusable},
                      AnswerCase{"StatusLineAlone", [] { return raw("HTTP/1.1 200 OK\r\n"); }, kUnusable},
                      // Part of a body is no answer: curl did not finish the transfer.
                      AnswerCase{"ClosedMidBody", [] { return cutAfter(20); }, kNoAnswer},
                      AnswerCase{"NotHttp", [] { return raw("\x16\x03\x01 garbage\r\n\r\n"); }, kNoAnswer},
                      AnswerCase{"ClosedWithoutAnswer",
                                 [] {
                                     return ScriptedAnswer{200, "", 0, true};
                                 },
                                 kNoAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

using HistorySize = test::ServicePaths;

// A day of history as the service sends it is far below the largest body read.
TEST_F(HistorySize, ADayOfHistoryPassesWhole) {
    app->chart().setHours(24);
    app->rebuildMenu();
    fake.settle();
    ASSERT_TRUE(app->chart().points());
    EXPECT_EQ(app->chart().points()->size(), 24u * 12 + 1);
}

}  // namespace
}  // namespace glucolamp
