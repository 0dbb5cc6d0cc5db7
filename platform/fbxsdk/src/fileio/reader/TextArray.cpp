/*
 * Converts the text between an array's braces to numbers in one pass, checking the declared count
 * as it goes. Separators are skipped, a run of number characters is cut out, ParseTextNumber
 * classifies it and the result is converted to the element type. On failure the output is left
 * empty.
 */
#include "TextArray.h"

#include "NumberConversion.h"
#include "TextNumber.h"

namespace fbxsdk::reader {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

template <class T> bool ParseTextArray(const Value& value, std::vector<T>& out, std::string& error) {
    out.clear();
    const char* p = value.u.p;
    const char* end = p + value.size;
    // Every value takes at least one character and a separator.
    if (value.count > value.size / 2 + 1) {
        // For example, the 5 characters of "1,2,3" allow at most 5 / 2 + 1 = 3 values. This also
        // bounds the reserve below.
        error = "the text array declares " + std::to_string(value.count) + " values but cannot hold them";
        return false;
    }
    out.reserve(value.count);
    while (true) {
        while (p < end && (IsSpace(*p) || *p == ',' || *p == ';')) {
            // A semicolon starts a comment that runs to the end of its line.
            if (*p == ';')
                while (p < end && *p != '\n')
                    ++p;
            else
                ++p;
        }
        if (p >= end)
            break;
        const char* start = p;
        while (p < end && IsNumberChar(*p))
            ++p;
        // On an unexpected character the run is empty, which ParseTextNumber calls Invalid, so the
        // loop cannot stall.
        std::int64_t i = 0;
        double d = 0;
        const NumberKind kind = ParseTextNumber(start, p, i, d);
        if (kind == NumberKind::Invalid) {
            error = "the text array holds something that is not a number";
            out.clear();
            return false;
        }
        // Tested before storing, so the output never outgrows the declared count.
        if (out.size() == value.count) {
            error = "the text array holds more than its declared " + std::to_string(value.count) + " values";
            out.clear();
            return false;
        }
        out.push_back(kind == NumberKind::Integer ? FromInt<T>(i) : FromReal<T>(d));
    }
    if (out.size() != value.count) {
        error = "the text array holds " + std::to_string(out.size()) + " values instead of its declared " +
                std::to_string(value.count);
        out.clear();
        return false;
    }
    return true;
}

template bool ParseTextArray<double>(const Value&, std::vector<double>&, std::string&);
template bool ParseTextArray<float>(const Value&, std::vector<float>&, std::string&);
template bool ParseTextArray<std::int32_t>(const Value&, std::vector<std::int32_t>&, std::string&);
template bool ParseTextArray<std::int64_t>(const Value&, std::vector<std::int64_t>&, std::string&);
template bool ParseTextArray<std::uint8_t>(const Value&, std::vector<std::uint8_t>&, std::string&);

} // namespace fbxsdk::reader
