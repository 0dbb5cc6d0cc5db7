#include "EulerRotation.h"

#include <cmath>

namespace fbxsdk::detail {

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// Axes in the order they are applied (first, second, third).
struct Axes {
    int first, second, third;
};

Axes AxesOf(EulerOrder order) {
    switch (order) {
    case EulerOrder::XZY:
        return {0, 2, 1};
    case EulerOrder::YZX:
        return {1, 2, 0};
    case EulerOrder::YXZ:
        return {1, 0, 2};
    case EulerOrder::ZXY:
        return {2, 0, 1};
    case EulerOrder::ZYX:
        return {2, 1, 0};
    default:
        return {0, 1, 2};
    }
}

// Element of row r, column c of the matrix that multiplies column vectors.
double At(const FbxAMatrix& m, int r, int c) {
    return m.Get(c, r);
}

FbxAMatrix AxisRotation(int axis, double degrees) {
    FbxVector4 r(0, 0, 0, 0);
    r[axis] = degrees;
    return FbxAMatrix(FbxVector4(0, 0, 0), r, FbxVector4(1, 1, 1));
}

} // namespace

EulerOrder EulerOrderOf(int rotationOrder) {
    return rotationOrder >= 0 && rotationOrder <= 5 ? static_cast<EulerOrder>(rotationOrder) : EulerOrder::XYZ;
}

FbxAMatrix EulerToMatrix(const FbxVector4& degrees, EulerOrder order) {
    const Axes a = AxesOf(order);
    return AxisRotation(a.third, degrees[a.third]) * AxisRotation(a.second, degrees[a.second]) *
           AxisRotation(a.first, degrees[a.first]);
}

FbxVector4 MatrixToEuler(const FbxAMatrix& m, EulerOrder order) {
    // R = R_k(c) * R_j(b) * R_i(a) with i applied first; s is +1 when (i, j, k) is a cyclic
    // order of (x, y, z).
    const Axes a = AxesOf(order);
    const int i = a.first, j = a.second, k = a.third;
    const double s = (j - i + 3) % 3 == 1 ? 1.0 : -1.0;
    double sinB = -s * At(m, k, i);
    sinB = sinB > 1.0 ? 1.0 : (sinB < -1.0 ? -1.0 : sinB);
    double ai, bj, ck;
    bj = std::asin(sinB);
    if (std::fabs(sinB) < 1.0 - 1e-12) {
        ai = std::atan2(s * At(m, k, j), At(m, k, k));
        ck = std::atan2(s * At(m, j, i), At(m, i, i));
    } else {
        // Gimbal lock: only the sum (or difference) of the outer angles is known; it goes to the first.
        ck = 0.0;
        ai = std::atan2(-s * At(m, j, k), At(m, j, j));
    }
    FbxVector4 result(0, 0, 0, 0);
    result[i] = ai * kRadToDeg;
    result[j] = bj * kRadToDeg;
    result[k] = ck * kRadToDeg;
    return result;
}

} // namespace fbxsdk::detail
