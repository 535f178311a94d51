// curl's output: whatever a server sends, the split gives a status and a body or nothing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/ServiceClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    if (auto result = glucolamp::ServiceClient::splitCurlOutput(output))
        if (result->body.size() >= size) std::abort();  // the status line is never part of the body
    return 0;
}
