/*
 * Classifies a piece of text as an integer, a real or neither, and the whole text must match.
 * Integers are tried first to keep 64-bit values exact, then reals, then spellings of infinity and
 * NaN.
 */
#include "TextNumber.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace fbxsdk::reader {

namespace {

// `word` must be lower case, since only the text is folded.
bool EqualsNoCase(const char* b, const char* e, const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(e - b) != n)
        return false;
    for (size_t k = 0; k < n; ++k) {
        char c = b[k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k])
            return false;
    }
    return true;
}

} // namespace

NumberKind ParseTextNumber(const char* begin, const char* end, std::int64_t& integer, double& real) {
    if (begin >= end)
        return NumberKind::Invalid;
    // "1.5" stops at the point and an integer beyond 64 bits overflows; both go on as reals.
    // `integer` may already be changed by then, so callers must go by the returned kind.
    auto ri = std::from_chars(begin, end, integer);
    if (ri.ec == std::errc() && ri.ptr == end)
        return NumberKind::Integer;
    const bool negative = *begin == '-';
    const char* body = (*begin == '-' || *begin == '+') ? begin + 1 : begin;
    // The sign was taken off because from_chars refuses a plus; a second sign, as in "--5", is
    // refused here.
    if (body < end && *body != '+' && *body != '-') {
        auto rd = std::from_chars(body, end, real);
        if (rd.ec == std::errc() && rd.ptr == end) {
            if (negative)
                real = -real;
            return NumberKind::Real;
        }
        if (rd.ec == std::errc::result_out_of_range && rd.ptr == end) {
            // Beyond the double range: infinity, or zero for a vanishing exponent.
            const std::string_view text(body, static_cast<size_t>(end - body));
            const size_t exponent = text.find_first_of("eE");
            const bool tiny =
                exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
            // "1e999" becomes infinity and "1e-999" zero.
            real = tiny ? 0.0 : std::numeric_limits<double>::infinity();
            if (negative)
                real = -real;
            return NumberKind::Real;
        }
    }
    // Catches forms such as "1.#INF", where from_chars stops after "1.".
    if (EqualsNoCase(body, end, "inf") || EqualsNoCase(body, end, "infinity") || EqualsNoCase(body, end, "1.#inf")) {
        real = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return NumberKind::Real;
    }
    if (EqualsNoCase(body, end, "nan") || EqualsNoCase(body, end, "1.#qnan") || EqualsNoCase(body, end, "1.#snan") ||
        EqualsNoCase(body, end, "1.#ind")) {
        real = std::numeric_limits<double>::quiet_NaN();
        return NumberKind::Real;
    }
    return NumberKind::Invalid;
}

} // namespace fbxsdk::reader
