/*
 * Turns each rendering into one JSON line: setTitle only stores the text and the class derived
 * from its colour, and the tooltip that follows triggers the write. The first failed write latches
 * lost_, after which later lines are dropped and the loss callback is not called again.
 */
#include "line/LineStatusItem.h"

#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

namespace glucolamp {

LineStatusItem::LineStatusItem(LineWriter write, std::function<void()> onOutputLost)
    : write_(std::move(write)), onOutputLost_(std::move(onOutputLost)) {}

LineStatusItem::LineWriter LineStatusItem::writerTo(int fd) {
    return [fd](std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd, bytes.data(), bytes.size());
            // A signal that arrives before any byte was taken leaves nothing written, so the same
            // bytes are tried again.
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            // After a short write of 10 bytes out of 30, the next pass sends the remaining 20.
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        return true;
    };
}

void LineStatusItem::setTitle(const std::string& text, const TextStyle& style) {
    title_ = text;
    class_ = className(style.color);
}

void LineStatusItem::writeLine(const std::string& tooltip) {
    if (lost_) return;
    if (!write_(line(title_, tooltip, class_) + '\n')) {
        lost_ = true;
        if (onOutputLost_) onOutputLost_();
    }
}

const char* LineStatusItem::className(const Color& titleColor) {
    switch (titleColor.name) {
        case Color::Name::SecondaryText: return "stale";
        case Color::Name::Low: return "low";
        case Color::Name::High: return "high";
        default: return "normal";
    }
}

std::string LineStatusItem::line(const std::string& text, const std::string& tooltip, const char* className) {
    // Raw UTF-8 keeps the Russian texts readable; control characters, line breaks included,
    // are escaped, so the line stays one line. The keys go out in this order, always.
    const auto quoted = [](const std::string& value) {
        // The replace handler substitutes U+FFFD for invalid UTF-8, where the default one would
        // throw.
        return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    return "{\"text\":" + quoted(text) + ",\"tooltip\":" + quoted(tooltip) + ",\"class\":" + quoted(className) + "}";
}

}  // namespace glucolamp
