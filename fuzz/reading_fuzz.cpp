// The current-reading answer: any body must give a reading or nothing, never a crash.
#include <cstdint>
#include <string_view>

#include "reading/Reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (auto reading = glucolamp::readingFromBody(body))
        for (const auto& [key, value] : *reading) (void)glucolamp::readNumber(value);
    return 0;
}
