/*
 * Reads whole test data files into memory as raw bytes, from the directory named by the
 * READER_FIXTURES macro, and throws when a file cannot be opened.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace readertest {

inline std::string FixturePath(const std::string& name) {
    return std::string(READER_FIXTURES) + "/" + name;
}

inline std::vector<char> LoadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace readertest
