/*
 * Ties C++ value types to the EFbxType kinds at compile time, so that the typed Set and Get of a
 * property can pass an untyped pointer together with the matching kind. The general template has
 * no definition, so using a type without an entry fails to compile.
 */
#pragma once

#include <fbxsdk/core/FbxString.h>
#include <fbxsdk/core/FbxTime.h>
#include <fbxsdk/core/FbxTypes.h>
#include <fbxsdk/core/FbxVectorTypes.h>
#include <fbxsdk/core/math/FbxVector2.h>
#include <fbxsdk/core/math/FbxVector4.h>

namespace fbxsdk {

using FbxEnum = int;

// Maps a C++ value type to the value kind that properties store.
template <class T> struct FbxTypeOfT;
template <> struct FbxTypeOfT<bool> { static constexpr EFbxType value = eFbxBool; };
// Also serves FbxEnum, which is an alias of int; a separate entry for it would be a redefinition.
template <> struct FbxTypeOfT<int> { static constexpr EFbxType value = eFbxInt; };
template <> struct FbxTypeOfT<unsigned int> { static constexpr EFbxType value = eFbxUInt; };
template <> struct FbxTypeOfT<long long> { static constexpr EFbxType value = eFbxLongLong; };
template <> struct FbxTypeOfT<unsigned long long> { static constexpr EFbxType value = eFbxULongLong; };
template <> struct FbxTypeOfT<float> { static constexpr EFbxType value = eFbxFloat; };
template <> struct FbxTypeOfT<double> { static constexpr EFbxType value = eFbxDouble; };
template <> struct FbxTypeOfT<FbxDouble2> { static constexpr EFbxType value = eFbxDouble2; };
// Entries match exact types only, so the vector classes need their own even though they share a
// kind with the plain doubles.
template <> struct FbxTypeOfT<FbxVector2> { static constexpr EFbxType value = eFbxDouble2; };
template <> struct FbxTypeOfT<FbxDouble3> { static constexpr EFbxType value = eFbxDouble3; };
template <> struct FbxTypeOfT<FbxDouble4> { static constexpr EFbxType value = eFbxDouble4; };
template <> struct FbxTypeOfT<FbxVector4> { static constexpr EFbxType value = eFbxDouble4; };
template <> struct FbxTypeOfT<FbxString> { static constexpr EFbxType value = eFbxString; };
template <> struct FbxTypeOfT<FbxTime> { static constexpr EFbxType value = eFbxTime; };

// The argument serves only to deduce T; its value is not read. FbxTypeOf(1.0f) gives eFbxFloat,
// FbxTypeOf(1.0) eFbxDouble.
template <class T> constexpr EFbxType FbxTypeOf(const T&) {
    return FbxTypeOfT<T>::value;
}

} // namespace fbxsdk
