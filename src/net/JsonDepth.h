#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace glucolamp {

// The deepest nesting read from an answer of the service. Its answers are objects of plain
// members, or a list of such objects; 64 levels leave room for any extra member a service may
// add and keep every recursive walk of the value short.
inline constexpr std::size_t kMaxAnswerDepth = 64;

// Whether the value nests arrays or objects more than `limit` levels deep. Iterative, so that
// any depth can be checked before something recursive (writing the JSON out) meets it.
bool jsonNestsDeeperThan(const nlohmann::json& value, std::size_t limit);

// The same for a JSON text, from its bytes alone, before anything is built: brackets outside
// strings are counted. The text need not be valid JSON.
bool jsonTextNestsDeeperThan(std::string_view text, std::size_t limit);

// The text parsed, or a discarded value when it is not JSON or nests deeper than `limit`. Too
// deep a text is refused before it is parsed: built, a hundred thousand levels would take tens
// of megabytes, and the allocator would keep much of them for the rest of the run.
nlohmann::json parseJsonWithin(std::string_view text, std::size_t limit);

}  // namespace glucolamp
