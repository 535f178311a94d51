/*
 * Judges addresses and joins them to paths. parsed() turns text into a GUri held by a smart
 * pointer, so the component pointers GLib hands out stay valid while a function reads them, and
 * results leave as copies. Text that does not parse is no web address, has an empty host and
 * therefore is not loopback, and is joined to a path as plain text.
 */
#include "net/WebAddress.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>

#include <memory>

namespace glucolamp {
namespace {

struct UriUnref {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using Uri = std::unique_ptr<GUri, UriUnref>;

// Components kept as written (no decoding, no IDN conversion); nothing when the text is not an
// absolute address.
Uri parsed(std::string_view text) {
    // GLib reads only up to the first NUL, so without this test just the part before it would be
    // parsed.
    if (text.find('\0') != std::string_view::npos) return nullptr;
    const std::string copy(text);
    return Uri(g_uri_parse(copy.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS), nullptr));
}

bool isHex(char c) {
    return g_ascii_isxdigit(c);
}

// The ASCII characters an address may hold, and "%" only before two hex digits.
bool hasOnlyAddressCharacters(std::string_view text) {
    constexpr std::string_view kMarks = "-._~!$&'()*+,;=:/?#@[]";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: for "%4" alone, i + 2 equals the size and the
            // text is refused.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!g_ascii_isalnum(c) && kMarks.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool contains(const char* component, std::string_view characters) {
    return component && std::string_view(component).find_first_of(characters) != std::string_view::npos;
}

}  // namespace

bool isWebAddress(std::string_view text) {
    if (!hasOnlyAddressCharacters(text)) return false;
    const Uri uri = parsed(text);
    if (!uri) return false;
    const std::string_view scheme = g_uri_get_scheme(uri.get());
    const char* host = g_uri_get_host(uri.get());
    // GLib lowercases the scheme while parsing, so "HTTPS" passes this comparison too.
    if ((scheme != "http" && scheme != "https") || !host || !*host) return false;
    // An IPv6 literal without a zone; brackets nowhere but around it, "#" only once.
    if (contains(host, ":") && contains(host, "%")) return false;
    if (contains(g_uri_get_userinfo(uri.get()), "[]") || contains(g_uri_get_path(uri.get()), "[]") ||
        contains(g_uri_get_query(uri.get()), "[]") || contains(g_uri_get_fragment(uri.get()), "[]#"))
        return false;
    return true;
}

std::string hostOf(std::string_view address) {
    const Uri uri = parsed(address);
    const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
    return host ? host : "";
}

bool isLoopbackAddress(std::string_view address) {
    std::string host = hostOf(address);
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // One trailing dot only marks a fully qualified name, so "localhost." is compared as
    // "localhost".
    if (host.ends_with('.')) host.pop_back();
    if (host == "localhost" || host.ends_with(".localhost")) return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

std::string addressWithPath(std::string_view base, std::string_view path) {
    if (const Uri uri = parsed(base); uri && g_uri_get_host(uri.get())) {
        std::string joinedPath = g_uri_get_path(uri.get());
        // When the path is empty or all slashes the search gives npos, and npos + 1 wraps to 0, so
        // everything is erased.
        joinedPath.erase(joinedPath.find_last_not_of('/') + 1);
        joinedPath += path;
        // The given path may carry a query; the encoded flag keeps its "?" from being escaped.
        gchar* text =
            g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri.get()), g_uri_get_userinfo(uri.get()),
                       g_uri_get_host(uri.get()), g_uri_get_port(uri.get()), joinedPath.c_str(), nullptr, nullptr);
        std::string joined = text;
        g_free(text);
        return joined;
    }
    const auto first = base.find_first_not_of('/');
    if (first == std::string_view::npos) return std::string(path);
    const auto last = base.find_last_not_of('/');
    return std::string(base.substr(first, last - first + 1)) + std::string(path);
}

}  // namespace glucolamp
