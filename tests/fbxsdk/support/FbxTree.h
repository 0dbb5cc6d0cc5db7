#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace fbxtest {

// A value of a parsed FBX node: integers (I, L, C, and text integers), reals, strings (raw bytes
// too) and arrays (inflated).
struct FbxValue {
    char code = 0; // binary type code; text: 'I' integer, 'D' real, 'S' string, 'C' bare word, 'a' array
    std::int64_t i = 0;
    double d = 0.0;
    std::string s;
    std::vector<double> numbers; // array elements
    std::uint32_t encoding = 0;  // binary arrays: 0 raw, 1 zlib
};

struct FbxTreeNode {
    std::string name;
    std::vector<FbxValue> values;
    std::vector<std::unique_ptr<FbxTreeNode>> children;

    const FbxTreeNode* Child(const std::string& n) const;
    std::vector<const FbxTreeNode*> Children(const std::string& n) const;
};

// A parsed file: its top-level nodes plus what surrounds them in a binary file.
struct FbxTree {
    bool binary = false;
    std::uint32_t version = 0;
    FbxTreeNode root;
    std::vector<unsigned char> footer; // bytes after the top-level null record
    std::uint64_t nullRecordEnd = 0;   // offset where the footer starts
    std::string error;                 // empty when the file parsed

    static FbxTree Parse(const std::vector<unsigned char>& bytes);
};

// Splits a binary "Name\0\1Class" or text "Class::Name" object name.
std::pair<std::string, std::string> SplitObjectName(const std::string& packed, bool binary);

} // namespace fbxtest
