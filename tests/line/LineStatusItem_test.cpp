/*
 * Hands titles and tooltips to a LineStatusItem and compares what reaches its writer with the JSON
 * lines expected. A title is held back until the tooltip that follows it, so the tests make the
 * calls in that order, and the title's colour decides the class printed. Most tests use writers
 * that live in memory; the last one sends its lines through real file descriptors.
 */
#include "line/LineStatusItem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace glucolamp {
namespace {

TextStyle titled(Color::Name name) {
    return TextStyle{Font{Font::Family::MonospacedDigits, 13, Font::Weight::Medium}, Color::named(name)};
}

// A writer that keeps what is written.
LineStatusItem::LineWriter into(std::string& out) {
    // The lambda holds a reference, so the string must outlive the item that owns this writer.
    // Returning true says the line was taken; false would count as a lost reader.
    return [&out](std::string_view line) {
        out += line;
        return true;
    };
}

struct LineCase {
    const char* what;
    std::string title;
    std::string tooltip;
    Color::Name color;
    // Without the final line break: the test adds it, so a missing or doubled one fails the
    // comparison.
    std::string expected;
};
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.what;
}

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, OneRenderingIsOneEscapedJsonLine) {
    const auto& c = GetParam();
    std::string out;
    LineStatusItem item(into(out));
    item.setTitle(c.title, titled(c.color));
    item.setTooltip(c.tooltip);
    EXPECT_EQ(out, c.expected + "\n") << c.what;
}

// The expected texts are raw strings, so \n there is a backslash and an n: a real break in the
// tooltip must come out as those two characters. Markup passes through unchanged, and the two bad
// bytes \xff\xfe become two replacement characters, one for each.
INSTANTIATE_TEST_SUITE_P(
    Table, Lines,
    ::testing::Values(
        LineCase{"stale", "—", "Glucolamp: подключение…", Color::Name::SecondaryText,
                 R"({"text":"—","tooltip":"Glucolamp: подключение…","class":"stale"})"},
        LineCase{"low", "3,1 ↓", "низкий", Color::Name::Low, R"({"text":"3,1 ↓","tooltip":"низкий","class":"low"})"},
        LineCase{"high", "12,0 ↑", "очень высокий", Color::Name::High,
                 R"({"text":"12,0 ↑","tooltip":"очень высокий","class":"high"})"},
        LineCase{"normal", "5,4 →", "норма", Color::Name::Text,
                 R"({"text":"5,4 →","tooltip":"норма","class":"normal"})"},
        LineCase{"any other colour", "5,4", "", Color::Name::None, R"({"text":"5,4","tooltip":"","class":"normal"})"},
        LineCase{"quotes and backslashes", "a\"b\\c", "<b>&amp;</b>", Color::Name::Text,
                 R"({"text":"a\"b\\c","tooltip":"<b>&amp;</b>","class":"normal"})"},
        LineCase{"line breaks and control characters stay on the line", "5,4", "one\ntwo\r\tthree\x01\x1b[2J",
                 Color::Name::Text, R"({"text":"5,4","tooltip":"one\ntwo\r\tthree\u0001\u001b[2J","class":"normal"})"},
        LineCase{"invalid UTF-8 is replaced, not fatal", "5,4", "bad \xff\xfe end", Color::Name::Text,
                 R"({"text":"5,4","tooltip":"bad �� end","class":"normal"})"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LineStatusItem, PrintsOnceARenderingIsComplete) {
    std::string out;
    LineStatusItem item(into(out));
    item.setTitle("5,4", titled(Color::Name::Text));
    EXPECT_EQ(out, "");  // a title alone is half a rendering
    item.setTooltip("first");
    item.setTitle("—", titled(Color::Name::SecondaryText));
    item.setTooltip("second");
    EXPECT_EQ(out,
              "{\"text\":\"5,4\",\"tooltip\":\"first\",\"class\":\"normal\"}\n"
              "{\"text\":\"—\",\"tooltip\":\"second\",\"class\":\"stale\"}\n");
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

TEST(LineStatusItem, ALostReaderIsReportedOnceAndNothingMoreIsWritten) {
    int writes = 0;
    int lost = 0;
    LineStatusItem item(
        [&](std::string_view) {
            ++writes;
            return false;
        },
        [&] { ++lost; });
    // Three complete renderings: the first reaches the writer, gets false and reports the loss;
    // the other two must reach neither callback, so both counts stay at 1 instead of 3.
    for (int i = 0; i < 3; ++i) {
        item.setTitle("5,4", titled(Color::Name::Text));
        item.setTooltip("t");
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(lost, 1);
}

TEST(LineStatusItem, WritesWholeLinesToAFileDescriptorAndReportsOneThatCannotBeWritten) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Longer than a pipe holds at once: the reader drains it while the writer goes on.
    const std::string line = std::string(200000, 'x') + "\n";
    std::string read;
    // Must be running before the write below: with nobody reading, a blocking write of 200001
    // bytes would fill the pipe and never return.
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<size_t>(n));
    });
    EXPECT_TRUE(LineStatusItem::writerTo(ends[1])(line));
    // Closing the write end is what gives the reader its end of file; joining first would wait for
    // ever.
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(read, line);

    // Writing to a descriptor opened for reading fails with EBADF, without the SIGPIPE that a pipe
    // with no reader can raise.
    const int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_FALSE(LineStatusItem::writerTo(readOnly)("{}\n"));
    close(readOnly);
}

}  // namespace
}  // namespace glucolamp
