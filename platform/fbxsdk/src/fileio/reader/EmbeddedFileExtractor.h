#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fbxsdk::reader {

// The name an embedded file is written under: the last component of its stored name (either
// separator), with control characters and ':' replaced, never empty, "." or "..", at most 200
// bytes. It cannot name anything outside the folder it is written into.
std::string SafeEmbeddedFileName(std::string_view storedName);

// Names handed out so far, by safe name: where to start looking for a free one, so that many
// files of one name cost one attempt each.
using ExtractedNames = std::unordered_map<std::string, int>;

// Writes an embedded file into `folder` (created when missing) under its safe name, or the
// first free "stem_N.ext" when that name is taken; existing files and links are never written
// through. Answers the path written, or an empty string with the reason in `error`.
std::string ExtractEmbeddedFile(const std::string& folder, std::string_view storedName, const void* data, size_t size,
                                ExtractedNames& names, std::string& error);

} // namespace fbxsdk::reader
