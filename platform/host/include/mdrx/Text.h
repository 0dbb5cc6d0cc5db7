#pragma once

#include <string>

namespace mdrx {
namespace Text {

// The host's conversions between its wide text (UTF-16 units in wchar_t) and UTF-8;
// malformed input is skipped.
std::string toUTF8(std::wstring const& text);
std::wstring fromUTF8(std::string const& text);

} // namespace Text
} // namespace mdrx
