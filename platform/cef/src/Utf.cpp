/*
 * Converts text between UTF-16 and UTF-8, with a second encoder that writes surrogates one by one.
 * The decoder reads a sequence, checks it and emits one or two code units; the encoders share
 * AppendUtf8 and differ in whether they join surrogate pairs first. Bad input is dropped without
 * an error result.
 */
#include "Utf.h"

namespace cef_impl {
namespace {

bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}
bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Encodes whatever value it is given, surrogates included, so the callers decide what may pass.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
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

std::u16string Utf8ToUtf16(std::string_view in, bool allow_surrogates) {
    std::u16string out;
    // Enough for any input, as no sequence yields more code units than it has bytes.
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto lead = static_cast<unsigned char>(in[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        // Smallest code point that needs this length. Anything below it is an overlong form, such
        // as C0 80 for U+0000, and is refused further down.
        char32_t min = 0;
        if (lead < 0x80) {
            len = 1;
            cp = lead;
        } else if ((lead >> 5) == 0x6) {
            len = 2;
            cp = lead & 0x1F;
            min = 0x80;
        } else if ((lead >> 4) == 0xE) {
            len = 3;
            cp = lead & 0x0F;
            min = 0x800;
        } else if ((lead >> 3) == 0x1E) {
            len = 4;
            cp = lead & 0x07;
            min = 0x10000;
        }
        // len is still 0 for a stray continuation byte or a lead of F8 and above, so those count
        // as not whole.
        bool whole = len != 0 && i + len <= in.size();
        for (std::size_t k = 1; whole && k < len; ++k) {
            const auto next = static_cast<unsigned char>(in[i + k]);
            whole = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!whole) {
            // A stray or cut-short byte: drop it and resynchronise on the next one.
            ++i;
            continue;
        }
        // The bytes form a complete sequence, so they are stepped over together even if the value
        // is then refused.
        i += len;
        if (cp < min || cp > 0x10FFFF || (IsSurrogate(cp) && !allow_surrogates))
            continue;
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Splits the remaining 20 bits into two halves: U+1F600 leaves 0xF600, which gives
            // D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char16_t u = in[i];
        if (IsHighSurrogate(u) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
            // The reverse of the split above: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i then passes the low half.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(in[i + 1]) - 0xDC00));
            ++i;
        } else if (!IsSurrogate(u)) {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string Utf16ToCesu8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    // A code unit is at most FFFF, so the four-byte branch is never reached: a surrogate pair
    // becomes two three-byte sequences, six bytes in all.
    for (const char16_t u : in)
        AppendUtf8(out, u);
    return out;
}

} // namespace cef_impl
