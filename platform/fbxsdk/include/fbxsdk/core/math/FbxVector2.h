/*
 * Adds to the two-double tuple a conversion from its base type and a call that sets both
 * components together.
 */
#pragma once

#include <fbxsdk/core/FbxVectorTypes.h>

namespace fbxsdk {

// A texture coordinate pair.
class FbxVector2 : public FbxDouble2 {
public:
    FbxVector2() = default;
    FbxVector2(double x, double y) : FbxDouble2(x, y) {}
    FbxVector2(const FbxDouble2& v) : FbxDouble2(v) {}

    void Set(double x, double y) {
        mData[0] = x;
        mData[1] = y;
    }
};

} // namespace fbxsdk
