// The number reading takes any text from the service; a number it accepts must survive the
// round trip through the reading's own text form.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reading/Reading.h"
#include "reading/StatusTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = glucolamp::readNumber(text);
    if (value && std::isfinite(*value)) {
        if (glucolamp::readNumber(glucolamp::numberText(*value)) != *value) std::abort();
        (void)glucolamp::oneDecimalWithComma(*value);
    }
    return 0;
}
