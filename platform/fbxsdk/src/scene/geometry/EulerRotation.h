#pragma once

#include <fbxsdk/core/math/FbxAMatrix.h>

namespace fbxsdk::detail {

// Rotation orders as the RotationOrder property numbers them; 6 (spheric XYZ) rotates as XYZ.
// Order XYZ turns about X first, then Y, then Z: R = Rz * Ry * Rx.
enum class EulerOrder { XYZ = 0, XZY = 1, YZX = 2, YXZ = 3, ZXY = 4, ZYX = 5 };
EulerOrder EulerOrderOf(int rotationOrder);

// The rotation matrix of Euler angles in degrees.
FbxAMatrix EulerToMatrix(const FbxVector4& degrees, EulerOrder order);
// Euler angles in degrees of the rotation part of a matrix without scale (orthonormal).
FbxVector4 MatrixToEuler(const FbxAMatrix& rotation, EulerOrder order);

} // namespace fbxsdk::detail
