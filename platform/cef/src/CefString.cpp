/*
 * Builds the UTF-16 text a CefString holds from UTF-8 or UTF-16 input, with a null pointer giving
 * an empty text, and converts it back.
 */
#include "include/cef_string.h"

#include <utility>

#include "Utf.h"

CefString::CefString(const char* utf8) : str_(utf8 ? cef_impl::Utf8ToUtf16(utf8) : std::u16string()) {}

CefString::CefString(const std::string& utf8) : str_(cef_impl::Utf8ToUtf16(utf8)) {}

CefString::CefString(const char16_t* utf16) : str_(utf16 ? utf16 : u"") {}

CefString::CefString(std::u16string utf16) : str_(std::move(utf16)) {}

std::string CefString::ToString() const {
    return cef_impl::Utf16ToUtf8(str_);
}
