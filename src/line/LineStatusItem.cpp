#include "line/LineStatusItem.h"

#include <nlohmann/json.hpp>

namespace glucolamp {

LineStatusItem::LineStatusItem(std::ostream& out, std::function<void()> onOutputLost)
    : out_(out), onOutputLost_(std::move(onOutputLost)) {}

void LineStatusItem::setTitle(const std::string& text, const TextStyle& style) {
    title_ = text;
    class_ = className(style.color);
}

void LineStatusItem::setTooltip(const std::string& text) {
    if (lost_) return;
    out_ << line(title_, text, class_) << '\n' << std::flush;
    if (!out_) {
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
    nlohmann::ordered_json object;
    object["text"] = text;
    object["tooltip"] = tooltip;
    object["class"] = className;
    // Raw UTF-8 keeps the Russian texts readable; control characters, line breaks included,
    // are escaped, so the line stays one line.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace glucolamp
