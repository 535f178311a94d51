/*
 * Limits JSON nesting, counting the outermost array or object as level 1 both in a built value and
 * in raw text. The text scan runs ahead of the parser, so a refused text is never built.
 */
#include "net/JsonDepth.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace glucolamp {

bool jsonNestsDeeperThan(const nlohmann::json& value, std::size_t limit) {
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        // Copied, not referenced, since pop_back destroys the entry.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        // Scalars were skipped above and add no level: with a limit of 1, [5] passes and [[5]]
        // does not.
        if (depth > limit) return true;
        for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

bool jsonTextNestsDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\')
                ++at;  // the escaped character, a quote or a backslash included
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > limit) return true;
                break;
            case ']':
            case '}':
                // A stray closing bracket leaves the count at zero; the unsigned value would
                // otherwise wrap round.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return false;
}

nlohmann::json parseJsonWithin(std::string_view text, std::size_t limit) {
    if (jsonTextNestsDeeperThan(text, limit)) return nlohmann::json(nlohmann::json::value_t::discarded);
    // With exceptions off, invalid JSON also comes back discarded, so callers have one failure to
    // test for.
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace glucolamp
