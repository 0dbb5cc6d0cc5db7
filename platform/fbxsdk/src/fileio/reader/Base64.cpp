/*
 * Turns base64 text into bytes by gathering six bits per character and writing three bytes for
 * every four characters, accepting both the standard and the URL-safe alphabet.
 */
#include "Base64.h"

namespace fbxsdk::reader {

namespace {

int Digit(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

} // namespace

// On failure, bytes decoded before the bad character remain in `out`.
bool AppendBase64(std::string_view text, std::string& out) {
    unsigned bits = 0;
    int count = 0;
    bool padding = false;
    out.reserve(out.size() + text.size() / 4 * 3);
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int d = Digit(c);
        // Once a '=' was seen, only more '=' or white space may follow.
        if (d < 0 || padding)
            return false;
        bits = (bits << 6) | static_cast<unsigned>(d);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // A single leftover character carries 6 bits, too few for a byte.
    if (count == 1)
        return false;
    // Two characters hold 12 bits, of which the low 4 are dropped: "TQ" is 19 and 16, so 1232 >> 4
    // = 77, the letter M. Three hold 18 bits and give two bytes, dropping 2 bits.
    if (count == 2) {
        out += static_cast<char>((bits >> 4) & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return true;
}

} // namespace fbxsdk::reader
