/*
 * Turns stored array numbers into the element type a caller wants. ConvertStored picks the stored
 * type from the code letter. ConvertElements then widens each element to double or 64-bit integer
 * and hands it to FromReal or FromInt, which handle the range. StoredElementSize and SameLayout
 * answer beforehand how many bytes an element takes and whether any conversion is needed.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace fbxsdk::reader {

// Conversions that never overflow: out-of-range values are clamped, NaN becomes 0 for integers.
template <class T> T FromReal(double v) {
    if constexpr (std::is_floating_point_v<T>) {
        if constexpr (sizeof(T) < sizeof(double)) {
            // Casting a double beyond float's range is undefined, so 1e39 becomes infinity here.
            // NaN fails both comparisons and passes through as NaN.
            if (v > std::numeric_limits<T>::max())
                return std::numeric_limits<T>::infinity();
            if (v < -std::numeric_limits<T>::max())
                return -std::numeric_limits<T>::infinity();
        }
        return static_cast<T>(v);
    } else {
        if (std::isnan(v))
            return 0;
        if (v <= static_cast<double>(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        // The 64-bit maximum rounds up to 2^63 as a double, so >= is needed: 2^63 itself would
        // overflow the cast below. For 32 bits, 3e9 gives 2147483647.
        if (v >= static_cast<double>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    }
}

template <class T> T FromInt(std::int64_t v) {
    if constexpr (std::is_floating_point_v<T> || sizeof(T) == sizeof(std::int64_t)) {
        return static_cast<T>(v);
    } else {
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        if (v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    }
}

// Bytes per element of a binary array code ('d' 'l' 8, 'f' 'i' 4, 'b' 'c' 1); 0 for other codes.
inline size_t StoredElementSize(char type) {
    switch (type) {
    case 'd':
    case 'l':
        return 8;
    case 'f':
    case 'i':
        return 4;
    case 'b':
    case 'c':
        return 1;
    default:
        return 0;
    }
}

// Whether the elements of a binary array code are stored exactly like T.
template <class T> bool SameLayout(char type) {
    if constexpr (std::is_same_v<T, double>)
        return type == 'd';
    else if constexpr (std::is_same_v<T, float>)
        return type == 'f';
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return type == 'l';
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return type == 'i';
    else
        return type == 'b' || type == 'c';
}

// Needs count * sizeof(S) readable bytes at src and room for count elements at out; neither is
// checked.
template <class S, class T> void ConvertElements(const char* src, size_t count, T* out) {
    for (size_t k = 0; k < count; ++k) {
        S s;
        // Copied bytewise because src may not be aligned for S.
        std::memcpy(&s, src + k * sizeof(S), sizeof(S));
        if constexpr (std::is_floating_point_v<S>)
            out[k] = FromReal<T>(s);
        else
            out[k] = FromInt<T>(static_cast<std::int64_t>(s));
    }
}

// Converts `count` stored elements of a binary array code (little-endian, any alignment) to T.
template <class T> void ConvertStored(char type, const char* src, size_t count, T* out) {
    switch (type) {
    case 'd':
        ConvertElements<double>(src, count, out);
        break;
    case 'f':
        ConvertElements<float>(src, count, out);
        break;
    case 'l':
        ConvertElements<std::int64_t>(src, count, out);
        break;
    case 'i':
        ConvertElements<std::int32_t>(src, count, out);
        break;
    default:
        // Bytes are read unsigned, so 0xFF gives 255, not -1. Codes with a stored size of 0 also
        // land here.
        ConvertElements<std::uint8_t>(src, count, out);
        break;
    }
}

} // namespace fbxsdk::reader
