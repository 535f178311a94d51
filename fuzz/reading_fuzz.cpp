// The current-reading answer: any body must give a reading or nothing, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reading/Reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (auto reading = glucolamp::readingFromBody(body)) {
        // A reading without members holds nothing else.
        if (reading->empty() && !(*reading == glucolamp::Reading{})) std::abort();
    }
    return 0;
}
