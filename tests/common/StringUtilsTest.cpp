#include "common/StringUtils.h"

#include <gtest/gtest.h>

namespace {

std::wstring units(std::initializer_list<uint32_t> u) {
    std::wstring s;
    for (uint32_t c : u)
        s += static_cast<wchar_t>(c);
    return s;
}

TEST(StringUtils, Utf16ToUtf8SkipsMalformedUnits) {
    struct Case {
        std::wstring in;
        std::string out;
    };
    std::vector<Case> const cases = {
        {units({0x41, 0xD83D, 0x42}), "A"},            // the high surrogate takes the B with it
        {units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"}, // a pair becomes one code point
        {units({0xDE00}), ""},                         // lone low surrogate
        {units({0x41, 0xD83D}), "A"},                  // trailing high surrogate
        {units({0x1F600}), "\xEF\x98\x80"},            // only the low 16 bits count
        {L"", ""},
        {units({0xE9, 0x20AC}), "\xC3\xA9\xE2\x82\xAC"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(util::StringUtils::toUTF8FromUTF16(c.in), c.out);
}

TEST(StringUtils, Utf8ToUtf16SkipsMalformedSequences) {
    struct Case {
        std::string in;
        std::wstring out;
    };
    std::vector<Case> const cases = {
        {"\xC3\x41", L""}, // lead byte with a wrong continuation: both dropped
        {"\xC0\x80", L""}, // bytes that cannot begin a sequence
        {"\xE2\x82", L""}, // cut off by the end
        {"\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},
        {"\xFF"
         "ab",
         L"ab"},
        {"", L""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(util::StringUtils::toUTF16FromUTF8(c.in, true), c.out);
}

TEST(StringUtils, ValidUtf8RoundTrips) {
    std::string const text = "plain, caf\xC3\xA9, \xE2\x82\xAC, \xF0\x9F\x98\x80 and \xE4\xB8\xAD\xE6\x96\x87";
    EXPECT_EQ(util::StringUtils::toUTF8FromUTF16(util::StringUtils::toUTF16FromUTF8(text, true)), text);
}

} // namespace
