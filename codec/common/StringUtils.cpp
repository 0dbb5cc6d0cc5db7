#include "StringUtils.h"

#include <boost/locale/encoding_utf.hpp>

#include <stdexcept>

namespace util {

std::string StringUtils::toUTF8FromUTF16(std::wstring const& text) {
    if (text.empty())
        return std::string();
    // Only the low 16 bits of each element are a code unit.
    std::u16string units(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<uint32_t>(text[i]) & 0xFFFFu);
    return boost::locale::conv::utf_to_utf<char>(units.data(), units.data() + units.size(), boost::locale::conv::skip);
}

std::wstring StringUtils::toUTF16FromUTF8(std::string const& text, bool skipInvalid) {
    if (text.empty())
        return std::wstring();
    std::u16string units;
    try {
        units = boost::locale::conv::utf_to_utf<char16_t>(text.data(), text.data() + text.size(),
                                                          skipInvalid ? boost::locale::conv::skip
                                                                      : boost::locale::conv::stop);
    } catch (std::exception const&) {
        return std::wstring();
    }
    std::wstring out(units.size(), L'\0');
    for (size_t i = 0; i < units.size(); ++i)
        out[i] = static_cast<wchar_t>(static_cast<uint16_t>(units[i]));
    return out;
}

} // namespace util
