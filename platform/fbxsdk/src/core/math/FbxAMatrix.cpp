/*
 * Composes, takes apart, multiplies and inverts 4x4 transforms made of translation, Euler rotation
 * in degrees and scaling. SetTRS is the one place where the three are combined; SetR and SetS read
 * the other parts back with the getters and call it again. Rotation and scaling are not stored but
 * recovered from the matrix, GetR building on GetS, so they can differ from the values once set.
 */
#include <fbxsdk/core/math/FbxAMatrix.h>

#include <cmath>

namespace fbxsdk {

// Storage: mData[c][r] is the element in row r, column c of the matrix that multiplies column
// vectors, so mData[3] holds the translation.
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

double& At(FbxAMatrix& m, int r, int c) {
    return m.mData[c].mData[r];
}
double At(const FbxAMatrix& m, int r, int c) {
    return m.mData[c].mData[r];
}

// The sine of an angle of no rotation is the angle itself (+0 or -0) and its cosine 1, exactly as
// the library functions answer them: most nodes rotate about few axes or none.
double Sin(double a) {
    return a == 0.0 ? a : std::sin(a);
}
double Cos(double a) {
    return a == 0.0 ? 1.0 : std::cos(a);
}

// Rotation part R = Rz * Ry * Rx for Euler XYZ angles in degrees.
void RotationXYZ(const FbxVector4& degrees, double r[3][3]) {
    const double x = degrees[0] * kDegToRad, y = degrees[1] * kDegToRad, z = degrees[2] * kDegToRad;
    const double cx = Cos(x), sx = Sin(x), cy = Cos(y), sy = Sin(y), cz = Cos(z), sz = Sin(z);
    // Rotation about x is applied first, then y, then z. With z = 90 alone, r[1][0] is 1 and
    // r[0][0] about 0, so the x axis turns onto y.
    r[0][0] = cy * cz;
    r[0][1] = sx * sy * cz - cx * sz;
    r[0][2] = cx * sy * cz + sx * sz;
    r[1][0] = cy * sz;
    r[1][1] = sx * sy * sz + cx * cz;
    r[1][2] = cx * sy * sz - sx * cz;
    r[2][0] = -sy;
    r[2][1] = sx * cy;
    r[2][2] = cx * cy;
}

double Determinant3(const FbxAMatrix& m) {
    return At(m, 0, 0) * (At(m, 1, 1) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 1)) -
           At(m, 0, 1) * (At(m, 1, 0) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 0)) +
           At(m, 0, 2) * (At(m, 1, 0) * At(m, 2, 1) - At(m, 1, 1) * At(m, 2, 0));
}

} // namespace

FbxAMatrix::FbxAMatrix() {
    SetIdentity();
}

FbxAMatrix::FbxAMatrix(const FbxVector4& translation, const FbxVector4& rotation, const FbxVector4& scaling) {
    SetTRS(translation, rotation, scaling);
}

void FbxAMatrix::SetIdentity() {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            mData[c].mData[r] = r == c ? 1.0 : 0.0;
}

void FbxAMatrix::SetTRS(const FbxVector4& translation, const FbxVector4& rotation, const FbxVector4& scaling) {
    double r[3][3];
    RotationXYZ(rotation, r);
    SetIdentity();
    // Scaling multiplies whole columns, which makes the matrix T * R * S: a point is scaled along
    // its own axes before it is rotated and moved.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            At(*this, row, col) = r[row][col] * scaling[col];
    for (int row = 0; row < 3; ++row)
        At(*this, row, 3) = translation[row];
}

void FbxAMatrix::SetT(const FbxVector4& translation) {
    for (int row = 0; row < 3; ++row)
        At(*this, row, 3) = translation[row];
}

void FbxAMatrix::SetR(const FbxVector4& rotation) {
    SetTRS(GetT(), rotation, GetS());
}

void FbxAMatrix::SetS(const FbxVector4& scaling) {
    // Both getters finish before SetTRS overwrites the matrix. After a scaling of (0, 0, 0) GetR
    // finds no rotation, so the new scaling starts from unrotated axes.
    SetTRS(GetT(), GetR(), scaling);
}

FbxVector4 FbxAMatrix::GetT() const {
    return FbxVector4(At(*this, 0, 3), At(*this, 1, 3), At(*this, 2, 3), 1.0);
}

FbxVector4 FbxAMatrix::GetS() const {
    double s[3];
    for (int col = 0; col < 3; ++col)
        s[col] = std::sqrt(At(*this, 0, col) * At(*this, 0, col) + At(*this, 1, col) * At(*this, 1, col) +
                           At(*this, 2, col) * At(*this, 2, col));
    // Column lengths cannot show which axis was mirrored, so a negative determinant negates all
    // three. A scaling of (-2, 1, 1) reads back as (-2, -1, -1), and GetR makes up for it with a
    // half turn about x; use the two together.
    const double sign = Determinant3(*this) < 0.0 ? -1.0 : 1.0;
    return FbxVector4(s[0] * sign, s[1] * sign, s[2] * sign, 0.0);
}

FbxVector4 FbxAMatrix::GetR() const {
    const FbxVector4 s = GetS();
    double r[3][3];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] = s[col] != 0.0 ? At(*this, row, col) / s[col] : 0.0;
    // R = Rz * Ry * Rx: r[2][0] = -sin(y).
    double x, y, z;
    const double sy = -r[2][0];
    // Near y = 90 or -90 both arguments of each atan2 approach 0 and the angles become noise. The
    // limit also keeps a sine rounded to just above 1 away from asin, which would answer NaN.
    if (std::fabs(sy) < 1.0 - 1e-12) {
        y = std::asin(sy);
        x = std::atan2(r[2][1], r[2][2]);
        z = std::atan2(r[1][0], r[0][0]);
    } else {
        // Gimbal lock: only x - z (or x + z) is defined; put it all into x.
        y = sy > 0 ? 1.5707963267948966 : -1.5707963267948966;
        z = 0.0;
        // At y = 90, r[0][1] and r[1][1] are the sine and cosine of x - z, so (30, 90, 10) reads
        // back as (20, 90, 0). At y = -90 they give x + z, with the sine negated.
        x = std::atan2(sy > 0 ? r[0][1] : -r[0][1], r[1][1]);
    }
    return FbxVector4(x * kRadToDeg, y * kRadToDeg, z * kRadToDeg, 0.0);
}

// The product applies o first and this matrix second, so the order of the operands matters.
FbxAMatrix FbxAMatrix::operator*(const FbxAMatrix& o) const {
    FbxAMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += At(*this, r, k) * At(o, k, c);
            At(result, r, c) = sum;
        }
    return result;
}

bool FbxAMatrix::operator==(const FbxAMatrix& o) const {
    for (int c = 0; c < 4; ++c)
        if (mData[c] != o.mData[c])
            return false;
    return true;
}

// Treats v as a point: its fourth component is ignored and taken as 1, so the translation counts
// in full.
FbxVector4 FbxAMatrix::MultT(const FbxVector4& v) const {
    FbxVector4 result(0, 0, 0, 0);
    for (int r = 0; r < 4; ++r) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
            sum += At(*this, r, k) * v[k];
        result[r] = sum + At(*this, r, 3);
    }
    return result;
}

FbxAMatrix FbxAMatrix::Inverse() const {
    // Gauss-Jordan elimination with partial pivoting on the full 4x4.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = At(*this, r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // A column without a pivot means there is no inverse, as after scaling an axis to 0; the
        // answer is then the identity. Only an exact 0 is caught.
        if (a[pivot][col] == 0.0)
            return FbxAMatrix();
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        const double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        for (int r = 0; r < 4; ++r)
            if (r != col) {
                // Kept in a variable because the loop overwrites a[r][col] when c reaches col,
                // while later columns still need the factor.
                const double f = a[r][col];
                for (int c = 0; c < 8; ++c)
                    a[r][c] -= f * a[col][c];
            }
    }
    FbxAMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            At(result, r, c) = a[r][c + 4];
    return result;
}

} // namespace fbxsdk
