#pragma once

#include <string>

// Text as UTF-16 code units. Narrow text is taken and given as UTF-8; malformed input is skipped.
class CefString {
public:
    CefString() = default;
    CefString(const char* utf8);
    CefString(const std::string& utf8);
    CefString(const char16_t* utf16);
    CefString(std::u16string utf16);

    // UTF-8 form; unpaired surrogates are dropped.
    std::string ToString() const;
    const std::u16string& ToString16() const { return str_; }
    const char16_t* c_str() const { return str_.c_str(); }
    std::size_t length() const { return str_.length(); }
    bool empty() const { return str_.empty(); }

    friend bool operator==(const CefString& a, const CefString& b) { return a.str_ == b.str_; }
    friend bool operator!=(const CefString& a, const CefString& b) { return a.str_ != b.str_; }
    friend bool operator<(const CefString& a, const CefString& b) { return a.str_ < b.str_; }

private:
    std::u16string str_;
};
