#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace glucolamp::test {

// The whole file as bytes; empty when it cannot be read.
inline std::string fileContent(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace glucolamp::test
