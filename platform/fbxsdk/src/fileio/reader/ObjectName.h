#pragma once

#include <string_view>
#include <utility>

namespace fbxsdk::reader {

// Splits an object name qualified by its class: binary "Name\0\1Class", text "Class::Name".
// Answers (name, class); a string without the separator is all name.
std::pair<std::string_view, std::string_view> SplitObjectName(std::string_view packed, bool binary);

} // namespace fbxsdk::reader
