/*
 * Keeps unvisited nodes with their depths on a heap-allocated stack, the root at 1.
 */
#include "json/JsonDepth.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace glucolamp {

bool jsonNestsDeeperThan(const nlohmann::json& value, std::size_t limit) {
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        // Scalars never count: with limit 1, [5] passes, while [[]] reaches depth 2 and returns
        // true.
        if (depth > limit) return true;
        for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

}  // namespace glucolamp
