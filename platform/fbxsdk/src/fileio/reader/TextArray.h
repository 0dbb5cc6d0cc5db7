#pragma once

#include "ElementTree.h"

#include <string>
#include <vector>

namespace fbxsdk::reader {

// Reads the numbers of a text array value ('a': the text between its braces) into `out`,
// converted to T (double, float, int32_t, int64_t or uint8_t). False, with the reason in `error`,
// when it holds something that is not a number or not exactly its declared count.
template <class T> bool ParseTextArray(const Value& value, std::vector<T>& out, std::string& error);

} // namespace fbxsdk::reader
