/*
 * Gives the library's own names to the built-in number types and numbers the kinds of value a
 * property can have.
 */
#pragma once

#include <cstdint>

namespace fbxsdk {

using FbxChar = signed char;
using FbxUChar = unsigned char;
using FbxShort = short;
using FbxUShort = unsigned short;
using FbxUInt = unsigned int;
using FbxInt = int;
using FbxBool = bool;
using FbxFloat = float;
using FbxDouble = double;
using FbxLongLong = long long;
using FbxULongLong = unsigned long long;
using FbxInt64 = std::int64_t;
using FbxUInt64 = std::uint64_t;
using FbxHandle = std::uintptr_t;

// The value kinds a property can hold.
enum EFbxType {
    // Numbering starts at 0 and follows the order of the list, so inserting a kind in the middle
    // changes the value of those after it.
    eFbxUndefined,
    eFbxChar,
    eFbxUChar,
    eFbxShort,
    eFbxUShort,
    eFbxUInt,
    eFbxLongLong,
    eFbxULongLong,
    eFbxHalfFloat,
    eFbxBool,
    eFbxInt,
    eFbxFloat,
    eFbxDouble,
    eFbxDouble2,
    eFbxDouble3,
    eFbxDouble4,
    eFbxDouble4x4,
    eFbxEnum,
    eFbxEnumM,
    eFbxString,
    eFbxTime,
    eFbxReference,
    eFbxBlob,
    eFbxDistance,
    eFbxDateTime,
    // Equals the number of entries above it, here 25 with eFbxUndefined included, as long as it
    // stays last.
    eFbxTypeCount
};

} // namespace fbxsdk
