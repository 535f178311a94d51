#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/StatusArea.h"

namespace glucolamp {

// The status item as lines of JSON for status bars: after every rendering, one line
// {"text": title, "tooltip": tooltip, "class": "stale" | "low" | "high" | "normal"}, flushed.
// - A rendering sets the title, then the tooltip, which writes the line: each rendering gives
//   exactly one line, and a line never mixes two renderings' texts.
// - The class follows the title's colour: the display state is all a status bar can style.
// - Texts escaped as JSON (quotes, control characters; invalid UTF-8 replaced), one physical
//   line each.
// Does not: remember a place, open a menu (there is none), fonts.
class LineStatusItem : public StatusItem {
public:
    // Writes one whole line, its line feed included; false when it could not be written.
    using LineWriter = std::function<bool(std::string_view)>;

    // onOutputLost: called once when a line could not be written (the reader went away).
    explicit LineStatusItem(LineWriter write, std::function<void()> onOutputLost = {});

    // A writer to a file descriptor (standard output): each line in one write where the pipe
    // takes it, the rest after a short write or an interruption; false on any other error.
    static LineWriter writerTo(int fd);

    void openMenuOnClick() override {}
    void setTitle(const std::string& text, const TextStyle& style) override;
    void setTooltip(const std::string& text) override { writeLine(text); }

    // The class of a title colour.
    static const char* className(const Color& titleColor);
    // The line for a title, a tooltip and a class, without the line break.
    static std::string line(const std::string& text, const std::string& tooltip, const char* className);

private:
    // Writes the line of the title and class set before, with this tooltip.
    void writeLine(const std::string& tooltip);

    LineWriter write_;
    std::function<void()> onOutputLost_;
    std::string title_;
    const char* class_ = "stale";
    bool lost_ = false;
};

}  // namespace glucolamp
