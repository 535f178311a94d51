#pragma once

#include <string>
#include <string_view>

namespace glucolamp {

// Addresses read with one parser, GLib's GUri.

// Whether a text is an absolute http or https address that a browser can be given as it is:
// the scheme (either case), "://", a non-empty host (a name or an IPv6 literal in brackets),
// an optional port of digits, then an optional path, query and fragment, all in the ASCII
// characters an address may hold, with "%" only before two hex digits. Anything else (file:,
// a text starting with "-", spaces, control characters, non-ASCII) is refused, so that only a
// web page can ever be handed to the browser launcher.
bool isWebAddress(std::string_view text);

// The host of an absolute address (an IPv6 literal without its brackets); empty when the text
// is not one or has no host.
std::string hostOf(std::string_view address);

// Whether the host of an absolute address names this machine: "localhost" (or a name under
// it), an IPv4 address in 127.0.0.0/8, "::1", or an IPv4 loopback address mapped into IPv6.
bool isLoopbackAddress(std::string_view address);

// The address of a path (with its query) under a base address: the base's path without its
// trailing slashes, then the path; the base's own query and fragment are left out. A base that
// is not an absolute address is joined as text, without its leading and trailing slashes.
std::string addressWithPath(std::string_view base, std::string_view path);

}  // namespace glucolamp
