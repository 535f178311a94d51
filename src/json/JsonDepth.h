#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>

namespace glucolamp {

// Whether the value nests arrays or objects more than `limit` levels deep. Iterative, so that
// any depth can be checked before something recursive (writing the JSON out) meets it.
bool jsonNestsDeeperThan(const nlohmann::json& value, std::size_t limit);

}  // namespace glucolamp
