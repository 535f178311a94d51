/*
 * Accepts or refuses an address by cutting it into parts and testing each against its own set of
 * characters, with nothing decoded or copied. The scheme comes off first, then the first "/", "?"
 * or "#" ends the authority. The authority loses its user info before the host and port are split,
 * and one failing part refuses the whole text.
 */
#include "menu/WebAddress.h"

#include <cctype>

namespace glucolamp {
namespace {

// Plain ASCII ranges, because std::isalnum follows the locale and is undefined for a negative
// char.
bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreservedOrSubDelim(char c) {
    return isAlnum(c) || std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Every character is allowed or starts a "%" escape of two hex digits.
template <typename Allowed>
bool allOf(std::string_view text, Allowed allowed) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must exist before they are read: "%4" at the end of the text is refused,
            // while "%41" passes and is stepped over whole.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!allowed(text[i])) {
            return false;
        }
    }
    return true;
}

bool startsWithScheme(std::string_view text, std::string_view scheme) {
    // Leaves room for the scheme and "://", which keeps the indexing below in range.
    if (text.size() < scheme.size() + 3) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
    return text.substr(scheme.size(), 3) == "://";
}

// An empty port passes, so "host:" is accepted.
bool isPort(std::string_view port) {
    for (char c : port)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isHostAndPort(std::string_view hostPort) {
    std::string_view host = hostPort;
    std::string_view port;
    if (hostPort.starts_with('[')) {
        const auto close = hostPort.find(']');
        // In "[]" the closing bracket is at index 1, so anything below 2 means an empty literal.
        if (close == std::string_view::npos || close < 2) return false;
        host = hostPort.substr(1, close - 1);
        const auto after = hostPort.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) return false;
        if (!after.empty()) port = after.substr(1);
        const bool literal = allOf(host, [](char c) { return isHex(c) || c == ':' || c == '.'; });
        // allOf lets a well-formed escape through whatever the set, so "%" has to be ruled out
        // separately here.
        return literal && host.find('%') == std::string_view::npos && isPort(port);
    }
    // Splits at the first colon; a second one lands in the port and fails there, which refuses an
    // IPv6 address without brackets.
    const auto colon = hostPort.find(':');
    if (colon != std::string_view::npos) {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
    }
    return !host.empty() && allOf(host, isUnreservedOrSubDelim) && isPort(port);
}

bool isAuthority(std::string_view authority) {
    // With two "@" the earlier one falls into the user info, whose set lacks it, and the address
    // is refused.
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const auto userInfo = authority.substr(0, at);
        if (!allOf(userInfo, [](char c) { return isUnreservedOrSubDelim(c) || c == ':'; })) return false;
        authority = authority.substr(at + 1);
    }
    return isHostAndPort(authority);
}

// Path, query and fragment: "#" at most once, brackets never.
bool isRest(std::string_view rest) {
    const auto hash = rest.find('#');
    if (hash != std::string_view::npos && rest.find('#', hash + 1) != std::string_view::npos) return false;
    return allOf(rest, [](char c) {
        return isUnreservedOrSubDelim(c) || std::string_view(":@/?#").find(c) != std::string_view::npos;
    });
}

}  // namespace

bool isWebAddress(std::string_view text) {
    std::size_t schemeLength = 0;
    if (startsWithScheme(text, "https"))
        schemeLength = 5;
    else if (startsWithScheme(text, "http"))
        schemeLength = 4;
    else
        return false;
    const auto afterScheme = text.substr(schemeLength + 3);
    const auto end = afterScheme.find_first_of("/?#");
    const auto authority = afterScheme.substr(0, end);
    const auto rest = end == std::string_view::npos ? std::string_view{} : afterScheme.substr(end);
    return isAuthority(authority) && isRest(rest);
}

}  // namespace glucolamp
