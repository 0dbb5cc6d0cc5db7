#pragma once

#include <cstdint>

namespace fbxsdk::reader {

enum class NumberKind { Invalid, Integer, Real };

// Reads one number of a text FBX file from [begin, end): integers, decimal and exponent
// forms, and the special forms nan, inf, -inf, 1.#INF, -1.#IND and 1.#QNAN. An integer too large
// for 64 bits is read as a real.
NumberKind ParseTextNumber(const char* begin, const char* end, std::int64_t& integer, double& real);

// Whether c may be part of a number token (digits, signs, '.', '#', exponent and the letters
// of the special forms).
inline bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '+' || c == '#';
}

} // namespace fbxsdk::reader
