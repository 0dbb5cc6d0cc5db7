#pragma once

#include <fbxsdk/core/FbxVectorTypes.h>

namespace fbxsdk {

// A point or direction in homogeneous form; the fourth component is 1 for points by default.
class FbxVector4 : public FbxDouble4 {
public:
    FbxVector4() : FbxDouble4(0.0, 0.0, 0.0, 1.0) {}
    FbxVector4(double x, double y, double z, double w = 1.0) : FbxDouble4(x, y, z, w) {}
    FbxVector4(const FbxDouble3& v) : FbxDouble4(v[0], v[1], v[2], 1.0) {}
    FbxVector4(const FbxDouble4& v) : FbxDouble4(v) {}

    void Set(double x, double y, double z, double w = 1.0) {
        mData[0] = x;
        mData[1] = y;
        mData[2] = z;
        mData[3] = w;
    }

    FbxVector4 operator+(const FbxVector4& o) const;
    FbxVector4 operator-(const FbxVector4& o) const;
    FbxVector4 operator*(double s) const;
    FbxVector4 operator-() const;
    // Dot product of the first three components.
    double DotProduct(const FbxVector4& o) const;
    // Cross product of the first three components; the result's fourth component is 1.
    FbxVector4 CrossProduct(const FbxVector4& o) const;
    // Length of the first three components.
    double Length() const;
    // Scales the first three components to length 1 (a zero vector stays zero); returns the old length.
    double Normalize();
};

} // namespace fbxsdk
