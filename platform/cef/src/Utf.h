#pragma once

#include <string>
#include <string_view>

namespace cef_impl {

// UTF-8 to UTF-16. Malformed sequences are skipped. With allow_surrogates, surrogates encoded one by one (as the
// script engine writes them) are taken as code units, so pairs written that way come back as pairs.
std::u16string Utf8ToUtf16(std::string_view in, bool allow_surrogates = false);

// UTF-16 to UTF-8; unpaired surrogates are dropped.
std::string Utf16ToUtf8(std::u16string_view in);

// UTF-16 to the script engine's form: every code unit, surrogates included, encoded on its own, so that scripts
// see the same code units as the caller.
std::string Utf16ToCesu8(std::u16string_view in);

} // namespace cef_impl
