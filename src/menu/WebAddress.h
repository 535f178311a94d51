#pragma once

#include <string_view>

namespace glucolamp {

// Whether a text is an absolute http or https address that a browser can be given as it is:
// the scheme (either case), "://", a non-empty host (a name or an IPv6 literal in brackets),
// an optional port of digits, then an optional path, query and fragment, all in the ASCII
// characters an address may hold, with "%" only before two hex digits. Anything else (file:,
// a text starting with "-", spaces, control characters, non-ASCII) is refused, so that only a
// web page can ever be handed to the browser launcher.
bool isWebAddress(std::string_view text);

}  // namespace glucolamp
