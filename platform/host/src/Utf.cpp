/*
 * Converts between wide strings and UTF-8, dropping malformed input instead of reporting it, so
 * the result can be shorter than the text suggests. Both directions work through whole code
 * points, and characters above 0xFFFF become surrogate pairs in wide text. The Text functions at
 * the end just forward to the detail ones.
 */
#include "Internal.h"

#include <cstdint>

namespace mdrx {
namespace detail {
namespace {

// Expects a code point up to 0x10FFFF that is no surrogate; toUTF8 filters the rest. 0x20AC takes
// the three-byte branch and gives E2 82 AC.
void appendUTF8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string toUTF8(std::wstring const& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t u = static_cast<uint32_t>(text[i]);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < text.size()) {
                uint32_t lo = static_cast<uint32_t>(text[i + 1]);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment
                    // keeps the low half from being read again.
                    appendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                    ++i;
                }
            }
            // A high surrogate without its partner is dropped, and the unit after it is still
            // examined on its own.
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF)
            continue;
        // Can only happen where wchar_t is wider than 16 bits.
        if (u > 0x10FFFF)
            continue;
        appendUTF8(out, u);
    }
    return out;
}

std::wstring fromUTF8(std::string const& text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    size_t const n = text.size();
    while (i < n) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            len = 4;
        } else {
            // Stray continuation bytes and bytes that cannot start a valid sequence (C0, C1, F5
            // and above) are skipped singly.
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j < len && i + j < n; ++j) {
            uint8_t cc = static_cast<uint8_t>(text[i + j]);
            if ((cc & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (j < len) {
            i += j + (i + j < n ? 1 : 0);
            continue;
        }
        i += len;
        // Rejects values written with more bytes than needed: E0 80 AF decodes to 0x2F, which is
        // below 0x800.
        bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            continue;
        // The reverse of the joining in toUTF8: 0x1F600 leaves 0xF600, which splits into D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

} // namespace detail
} // namespace mdrx

#include "mdrx/Text.h"

namespace mdrx {
namespace Text {
std::string toUTF8(std::wstring const& text) {
    return detail::toUTF8(text);
}
std::wstring fromUTF8(std::string const& text) {
    return detail::fromUTF8(text);
}
} // namespace Text
} // namespace mdrx
