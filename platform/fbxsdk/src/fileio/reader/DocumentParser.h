#pragma once

#include "ElementTree.h"
#include "ReadError.h"
#include "SparseFileLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace fbxsdk::reader {

class InputSource;

enum class DocumentFormat { Detect, Binary, Text };

// Parses a whole FBX document into `tree`, which takes the bytes. Detect picks binary when the
// bytes begin with the binary signature and text otherwise. False, with the kind and a readable
// reason in `error`, for anything that is not a well-formed FBX file of a supported version.
bool ParseDocument(FileBytes bytes, DocumentFormat format, ElementTree& tree, ReadError& error);
// The same on a copy of the bytes.
inline bool ParseDocument(const std::vector<char>& bytes, DocumentFormat format, ElementTree& tree, ReadError& error) {
    return ParseDocument(FileBytes(bytes), format, tree, error);
}

// Parses a binary file from a measured source whose first bytes were read into `head`. Records
// come into memory as the parser reaches them; the stored data of large arrays stays in the
// source, which the tree then keeps to decode them from (and releases otherwise). Large means
// storing at least `leaveBytes`.
bool ParseBinaryFrom(std::unique_ptr<InputSource> source, FileBytes head, ElementTree& tree, ReadError& error,
                     std::uint64_t leaveBytes = SparseFileLoader::kLeaveBytes);

} // namespace fbxsdk::reader
