#pragma once

#include <optional>
#include <sstream>
#include <string>

namespace glucolamp::test {

// The value of the first `name = "..."` line of curl's configuration text, read as curl reads
// a quoted value: up to the first quote that is not escaped, with \t \n \r \v turned into their
// characters and any other escaped character kept as itself.
inline std::optional<std::string> curlConfigValue(const std::string& config, const std::string& name) {
    std::istringstream lines(config);
    const std::string start = name + " = \"";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) != 0) continue;
        std::string value;
        for (std::size_t i = start.size(); i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') return value;
            if (c == '\\' && i + 1 < line.size()) {
                c = line[++i];
                if (c == 't') c = '\t';
                if (c == 'n') c = '\n';
                if (c == 'r') c = '\r';
                if (c == 'v') c = '\v';
            }
            value += c;
        }
        return std::nullopt;  // no closing quote
    }
    return std::nullopt;
}

// The address a curl run was given: its last argument.
inline bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace glucolamp::test
