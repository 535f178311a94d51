#include <charconv>
#include <string_view>

#include "net/ServiceClient.h"
#include "net/WebAddress.h"
#include "platform/ChildProcess.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

// The body, the line feed and a status of any length curl may write.
constexpr std::size_t kMaxOutputBytes = ServiceClient::kMaxBodyBytes + 32;

// curl's configuration text turns these escapes back into the characters inside a quoted
// value; the backslash goes first so the later escapes are not doubled.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

bool hasControlCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// A bearer token is printable by definition. One holding a control character would, once curl
// has turned the escapes back, break the header line and add lines of its own; so it is never
// sent. The request goes out as a signed-out one, the service answers 401 and the poll drops
// the unusable token, which sends the user to sign in again.
std::string sendableToken(std::string token) {
    return hasControlCharacter(token) ? std::string() : token;
}

// An optional sign and one or more digits, nothing else.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::string ServiceClient::configText(const std::string& token, const std::optional<std::string>& body) {
    std::string text = "header = \"Authorization: Bearer " + escaped(sendableToken(token)) + "\"\n";
    if (body) text += "data-binary = \"" + escaped(*body) + "\"\n";
    return text;
}

std::vector<std::string> ServiceClient::curlArguments(const std::string& path, const std::optional<std::string>& body,
                                                      const std::optional<std::string>& interfaceName) {
    std::vector<std::string> args = {
        "-s", "-m", std::to_string(options_.transferLimitSeconds), "-K", "-", "-w", "\n%{http_code}"};
    if (interfaceName) args.insert(args.end(), {"--interface", *interfaceName});
    if (body) args.insert(args.end(), {"-H", "Content-Type: application/json"});
    std::string url = addressWithPath(settings_.url(), path);
    // A stored address beginning with "-" would be read as an option (-o, -K...); after "--"
    // curl takes it as the address it claims to be, and fails on it.
    if (url.starts_with('-')) args.push_back("--");
    args.push_back(std::move(url));
    return args;
}

// curl's write-out puts a line feed and the status after the body; only that last line feed
// is removed, so a body that ends with its own keeps it.
ServiceClient::Result ServiceClient::splitCurlOutput(std::string_view output) {
    const auto lineFeed = output.rfind('\n');
    if (lineFeed == std::string_view::npos) return std::nullopt;
    auto status = decimalInteger(output.substr(lineFeed + 1));
    if (!status) return std::nullopt;
    return Response{*status, std::string(output.substr(0, lineFeed))};
}

ServiceClient::Result ServiceClient::curl(const std::string& token, const std::string& path,
                                          const std::optional<std::string>& body,
                                          const std::optional<std::string>& interfaceName, Cancellable* cancel) {
    // The token and the body go on standard input, never on the command line, where every
    // user of the machine could read them.
    // Only a transfer curl finished is an answer: one cut short (the connection closed before the
    // announced body was in, exit status 18) or stopped by the time limit may still have written
    // part of a body and a status line, and counts as no answer, like a refused connection.
    auto output = processes_.run(ChildRun{options_.executable, curlArguments(path, body, interfaceName),
                                          configText(token, body), kMaxOutputBytes, /*onlyOnSuccess=*/true, cancel});
    if (!output) return std::nullopt;
    auto result = splitCurlOutput(*output);
    if (result && result->body.size() > kMaxBodyBytes) return std::nullopt;
    return result;
}

}  // namespace glucolamp
