#pragma once

#include "ElementTree.h"
#include "ReadError.h"
#include "TextTokenizer.h"

#include <cstdint>
#include <string>

namespace fbxsdk::reader {

// Builds the element tree of a text FBX 7.x file from the bytes the tree holds. Arrays
// ("*N { a: ... }") become one value of the record, as in binary files; their numbers are read
// when the array is decoded. The version comes from FBXHeaderExtension/FBXVersion or, without
// it, from the "; FBX 7.x.y project file" comment.
class TextParser {
public:
    explicit TextParser(ElementTree& tree);
    bool Parse(ReadError& error);

private:
    bool ParseList(std::uint32_t parent, int depth, bool closed);
    bool ParseRecord(const Token& name, std::uint32_t parent, int depth);
    bool AddString(std::uint32_t element, const Token& token);
    bool Fail(const char* where, const std::string& what);
    std::uint32_t VersionFromComment() const;

    ElementTree& mTree;
    TextTokenizer mTokens;
    std::string mError;
};

} // namespace fbxsdk::reader
