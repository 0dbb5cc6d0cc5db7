/*
 * Wraps std::string so that null C strings count as empty text, both when constructing and when
 * comparing.
 */
#pragma once

#include <cstddef>
#include <string>

namespace fbxsdk {

// UTF-8 text as the library's interfaces pass it.
class FbxString {
public:
    FbxString() = default;
    FbxString(const char* text) : mText(text ? text : "") {}
    // Copies exactly `length` bytes, embedded NULs included; GetLen counts them, but readers of
    // Buffer stop at the first.
    FbxString(const char* text, size_t length) : mText(text ? std::string(text, length) : std::string()) {}
    FbxString(const std::string& text) : mText(text) {}

    const char* Buffer() const { return mText.c_str(); }
    // The pointer belongs to this string and ends with its next change or destruction.
    operator const char*() const { return mText.c_str(); }
    size_t GetLen() const { return mText.size(); }
    size_t Size() const { return mText.size(); }
    bool IsEmpty() const { return mText.empty(); }
    void Clear() { mText.clear(); }
    const std::string& Str() const { return mText; }

    FbxString& operator+=(const FbxString& o) {
        mText += o.mText;
        return *this;
    }
    friend FbxString operator+(const FbxString& a, const FbxString& b) { return FbxString(a.mText + b.mText); }
    bool operator==(const FbxString& o) const { return mText == o.mText; }
    bool operator!=(const FbxString& o) const { return mText != o.mText; }
    bool operator==(const char* o) const { return mText == (o ? o : ""); }
    bool operator!=(const char* o) const { return !(*this == o); }
    // Orders by byte value, not by locale: "Z" (0x5A) comes before "a" (0x61).
    bool operator<(const FbxString& o) const { return mText < o.mText; }

private:
    std::string mText;
};

} // namespace fbxsdk
