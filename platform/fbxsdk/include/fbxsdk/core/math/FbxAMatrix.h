#pragma once

#include <fbxsdk/core/math/FbxVector4.h>

namespace fbxsdk {

// An affine transformation: 16 doubles, four rows of four, the translation in elements 12 to 14 (row 3).
// Points are column vectors: (A * B) applied to p is A applied to (B applied to p). Rotations are Euler
// angles in degrees, XYZ order (about X first, then Y, then Z).
class FbxAMatrix : public FbxDouble4x4 {
public:
    // Identity.
    FbxAMatrix();
    // T * R * S.
    FbxAMatrix(const FbxVector4& translation, const FbxVector4& rotation, const FbxVector4& scaling);

    void SetIdentity();
    void SetTRS(const FbxVector4& translation, const FbxVector4& rotation, const FbxVector4& scaling);
    void SetT(const FbxVector4& translation);
    void SetR(const FbxVector4& rotation);
    void SetS(const FbxVector4& scaling);

    FbxVector4 GetT() const;
    // Euler XYZ angles in degrees of the rotation part, the scale removed.
    FbxVector4 GetR() const;
    // Scale along the three axes; negative on all three when the matrix mirrors.
    FbxVector4 GetS() const;

    // Element of row r (0..3), column c (0..3) of the storage.
    double Get(int row, int column) const { return mData[row][column]; }
    FbxVector4 GetRow(int row) const { return FbxVector4(mData[row]); }
    void SetRow(int row, const FbxVector4& v) { mData[row] = v; }

    FbxAMatrix operator*(const FbxAMatrix& o) const;
    FbxAMatrix& operator*=(const FbxAMatrix& o) { return *this = *this * o; }
    bool operator==(const FbxAMatrix& o) const;
    bool operator!=(const FbxAMatrix& o) const { return !(*this == o); }

    // Transforms a point (translation applied).
    FbxVector4 MultT(const FbxVector4& v) const;
    FbxAMatrix Inverse() const;
};

} // namespace fbxsdk
