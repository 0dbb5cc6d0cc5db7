/*
 * Does component-wise arithmetic on all four components, while dot product, length and normalizing
 * use only the first three. Normalize rests on Length and Length on DotProduct, so a change to
 * which components DotProduct counts reaches all of them.
 */
#include <fbxsdk/core/math/FbxVector4.h>

#include <cmath>

namespace fbxsdk {

FbxVector4 FbxVector4::operator+(const FbxVector4& o) const {
    return FbxVector4(mData[0] + o.mData[0], mData[1] + o.mData[1], mData[2] + o.mData[2], mData[3] + o.mData[3]);
}

FbxVector4 FbxVector4::operator-(const FbxVector4& o) const {
    return FbxVector4(mData[0] - o.mData[0], mData[1] - o.mData[1], mData[2] - o.mData[2], mData[3] - o.mData[3]);
}

FbxVector4 FbxVector4::operator*(double s) const {
    return FbxVector4(mData[0] * s, mData[1] * s, mData[2] * s, mData[3] * s);
}

FbxVector4 FbxVector4::operator-() const {
    return FbxVector4(-mData[0], -mData[1], -mData[2], -mData[3]);
}

double FbxVector4::DotProduct(const FbxVector4& o) const {
    return mData[0] * o.mData[0] + mData[1] * o.mData[1] + mData[2] * o.mData[2];
}

FbxVector4 FbxVector4::CrossProduct(const FbxVector4& o) const {
    return FbxVector4(mData[1] * o.mData[2] - mData[2] * o.mData[1], mData[2] * o.mData[0] - mData[0] * o.mData[2],
                      mData[0] * o.mData[1] - mData[1] * o.mData[0]);
}

double FbxVector4::Length() const {
    return std::sqrt(DotProduct(*this));
}

double FbxVector4::Normalize() {
    const double length = Length();
    // A zero vector stays as it is and 0 is returned, so the caller can tell. (3, 4, 0) returns 5
    // and becomes (0.6, 0.8, 0), with the fourth component unchanged.
    if (length > 0.0) {
        mData[0] /= length;
        mData[1] /= length;
        mData[2] /= length;
    }
    return length;
}

} // namespace fbxsdk
