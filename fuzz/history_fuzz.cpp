// The history answer: any body gives a list of finite points or an empty one.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chart/History.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const auto& point : glucolamp::historyFromBody(body))
        if (!std::isfinite(point.time) || !std::isfinite(point.value)) std::abort();
    return 0;
}
