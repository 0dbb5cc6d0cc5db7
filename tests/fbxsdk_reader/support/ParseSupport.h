#pragma once

#include <fileio/reader/DocumentParser.h>

#include <string>
#include <vector>

namespace readertest {

// Parses with format detection; the reason of a failure goes to `error`, which the tests go on
// to use for reading arrays.
inline bool ParseDetected(const std::vector<char>& bytes, fbxsdk::reader::ElementTree& tree, std::string& error) {
    fbxsdk::reader::ReadError parseError;
    if (fbxsdk::reader::ParseDocument(bytes, fbxsdk::reader::DocumentFormat::Detect, tree, parseError))
        return true;
    error = parseError.message;
    return false;
}

} // namespace readertest
