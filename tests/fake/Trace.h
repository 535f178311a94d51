#pragma once

#include <string>
#include <vector>

namespace glucolamp::fake {

// The calls the fakes received, in order, as short texts ("badge.show").
using Trace = std::vector<std::string>;

}  // namespace glucolamp::fake
