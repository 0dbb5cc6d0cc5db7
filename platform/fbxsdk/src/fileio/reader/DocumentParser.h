#pragma once

#include "ElementTree.h"

#include <string>
#include <vector>

namespace fbxsdk::reader {

enum class DocumentFormat { Detect, Binary, Text };

// Parses a whole FBX document into `tree`, which takes the bytes. Detect picks binary when the
// bytes begin with the binary signature and text otherwise. False, with a readable reason in
// `error`, for anything that is not a well-formed FBX file of a supported version.
bool ParseDocument(std::vector<char> bytes, DocumentFormat format, ElementTree& tree, std::string& error);

} // namespace fbxsdk::reader
