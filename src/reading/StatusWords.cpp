#include "reading/StatusWords.h"

#include <utf8proc.h>

#include <cstdlib>

namespace glucolamp {

std::string canonical(std::string_view text) {
    // The flags of utf8proc_NFC, with an explicit length instead of a terminator, so an inner
    // NUL does not cut the text short.
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &mapped, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0) return std::string(text);
    std::string result(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    std::free(mapped);
    return result;
}

}  // namespace glucolamp
