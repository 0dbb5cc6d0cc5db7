#pragma once

#include <string>

namespace util {

// Conversions between the host's wide text (one UTF-16 code unit per wchar_t)
// and UTF-8. Malformed input is skipped; neither conversion throws for it.
class StringUtils {
public:
    static std::string toUTF8FromUTF16(std::wstring const& text);
    // `skipInvalid`: every caller passes true; false stops at the first malformed sequence.
    static std::wstring toUTF16FromUTF8(std::string const& text, bool skipInvalid = true);
};

} // namespace util
