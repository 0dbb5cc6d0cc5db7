#pragma once

#include <string>
#include <string_view>

namespace fbxsdk::reader {

// Decodes base64 text (padding optional, white space ignored) and appends the bytes to `out`.
// False when the text holds anything else.
bool AppendBase64(std::string_view text, std::string& out);

} // namespace fbxsdk::reader
