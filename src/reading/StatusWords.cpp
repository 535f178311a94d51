#include "reading/StatusWords.h"

#include <utf8proc.h>

#include <cstdlib>

namespace glucolamp {
namespace {

// Whether every character of the text is one that canonical composition leaves as it is, alone
// and beside any other of them: ASCII, the rest of U+0080-U+02FF (Latin-1 and the Latin
// extensions) and the Cyrillic letters (U+0400-U+0482, U+048A-U+04FF). All are starters that
// compose with nothing that follows, so text of them alone is in canonical form already; the
// combining marks and Greek (U+0300-U+03FF), the Cyrillic marks (U+0483-U+0489), everything past
// U+04FF and bytes that are not UTF-8 go through the normaliser. The words the service sends are
// of this kind, so polling does not keep the normaliser's tables resident for the whole session.
bool composedAlready(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) continue;
        // Two-byte sequences up to U+04FF: leads 0xC2-0xD3, then one continuation byte.
        if (lead < 0xC2 || lead > 0xD3 || at + 1 == text.size()) return false;
        const auto next = static_cast<unsigned char>(text[++at]);
        if ((next & 0xC0) != 0x80) return false;
        const unsigned c = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
        if ((c >= 0x300 && c < 0x400) || (c >= 0x483 && c <= 0x489)) return false;
    }
    return true;
}

}  // namespace

std::string canonical(std::string_view text) {
    if (composedAlready(text)) return std::string(text);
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
