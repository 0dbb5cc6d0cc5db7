/*
 * Defines tuples of two, three and four doubles and a 4x4 matrix built from four of the latter.
 * Each starts as zeros and exposes its storage by index or as a raw pointer, so writes through
 * either reach the same values.
 */
#pragma once

namespace fbxsdk {

// Plain fixed-size tuples of doubles, the value types of compound properties.
class FbxDouble2 {
public:
    FbxDouble2() = default;
    FbxDouble2(double x, double y) : mData{x, y} {}
    // The index is not checked and must be 0 or 1; the larger tuples likewise need an index below
    // their size.
    double& operator[](int i) { return mData[i]; }
    const double& operator[](int i) const { return mData[i]; }
    double* Buffer() { return mData; }
    const double* Buffer() const { return mData; }
    // Compares exactly, with no tolerance: values that differ by rounding are unequal, and a NaN
    // component makes a tuple unequal even to itself.
    bool operator==(const FbxDouble2& o) const { return mData[0] == o.mData[0] && mData[1] == o.mData[1]; }
    bool operator!=(const FbxDouble2& o) const { return !(*this == o); }

    double mData[2] = {0.0, 0.0};
};

// Declared ahead because FbxDouble3 has a constructor that takes this type by reference.
class FbxDouble4;

class FbxDouble3 {
public:
    FbxDouble3() = default;
    // Explicit, so a lone number does not silently become a vector; FbxDouble3(2.0) gives (2, 2,
    // 2).
    explicit FbxDouble3(double v) : mData{v, v, v} {}
    FbxDouble3(double x, double y, double z) : mData{x, y, z} {}
    // Lets a four-component vector (such as a matrix's translation) set a three-component property.
    FbxDouble3(const FbxDouble4& v);
    double& operator[](int i) { return mData[i]; }
    const double& operator[](int i) const { return mData[i]; }
    double* Buffer() { return mData; }
    const double* Buffer() const { return mData; }
    bool operator==(const FbxDouble3& o) const {
        return mData[0] == o.mData[0] && mData[1] == o.mData[1] && mData[2] == o.mData[2];
    }
    bool operator!=(const FbxDouble3& o) const { return !(*this == o); }

    double mData[3] = {0.0, 0.0, 0.0};
};

class FbxDouble4 {
public:
    FbxDouble4() = default;
    FbxDouble4(double x, double y, double z, double w) : mData{x, y, z, w} {}
    double& operator[](int i) { return mData[i]; }
    const double& operator[](int i) const { return mData[i]; }
    double* Buffer() { return mData; }
    const double* Buffer() const { return mData; }
    bool operator==(const FbxDouble4& o) const {
        return mData[0] == o.mData[0] && mData[1] == o.mData[1] && mData[2] == o.mData[2] && mData[3] == o.mData[3];
    }
    bool operator!=(const FbxDouble4& o) const { return !(*this == o); }

    double mData[4] = {0.0, 0.0, 0.0, 0.0};
};

// Defined here because it reads the members of FbxDouble4, which must be complete by now. The
// fourth component is dropped without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6).
inline FbxDouble3::FbxDouble3(const FbxDouble4& v) : mData{v.mData[0], v.mData[1], v.mData[2]} {}

// Four rows of four doubles, stored contiguously (16 doubles in memory order).
class FbxDouble4x4 {
public:
    FbxDouble4& operator[](int i) { return mData[i]; }
    const FbxDouble4& operator[](int i) const { return mData[i]; }
    // Points at the first row; the others follow directly, so row r, column c is element r * 4 +
    // c, and row 3, column 1 is element 13.
    double* Buffer() { return mData[0].mData; }
    const double* Buffer() const { return mData[0].mData; }
    operator double*() { return Buffer(); }
    operator const double*() const { return Buffer(); }

    FbxDouble4 mData[4];
};

using FbxColor3 = FbxDouble3;

} // namespace fbxsdk
