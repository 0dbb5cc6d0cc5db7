#include <fbxsdk/scene/FbxAxisSystem.h>

#include <cstdlib>

namespace fbxsdk {

const FbxAxisSystem FbxAxisSystem::OpenGL(eYAxis, eParityOdd, eRightHanded);
const FbxAxisSystem FbxAxisSystem::MayaYUp(eYAxis, eParityOdd, eRightHanded);
// Z up, right-handed, X to the right: the front axis is -Y.
const FbxAxisSystem FbxAxisSystem::MayaZUp(static_cast<int>(eZAxis), -static_cast<int>(eParityOdd), eRightHanded);
const FbxAxisSystem FbxAxisSystem::Max(static_cast<int>(eZAxis), -static_cast<int>(eParityOdd), eRightHanded);
const FbxAxisSystem FbxAxisSystem::DirectX(eYAxis, eParityOdd, eLeftHanded);

namespace {

// Sign of the cross product e[a] x e[b] along e[c] (a, b, c distinct): +1 for cyclic order.
int CrossSign(int a, int b) {
    return (b - a + 3) % 3 == 1 ? 1 : -1;
}

} // namespace

FbxAxisSystem::FbxAxisSystem(int up, int front, ECoordSystem coordSystem)
    : mUp(static_cast<EUpVector>(std::abs(up))), mUpSign(up < 0 ? -1 : 1),
      mFront(static_cast<EFrontVector>(std::abs(front))), mFrontSign(front < 0 ? -1 : 1), mCoord(coordSystem) {}

int FbxAxisSystem::GetFrontAxisIndex() const {
    // Of the two axes other than up, even parity picks the first, odd parity the second.
    const int up = GetUpAxisIndex();
    const int first = up == 0 ? 1 : 0;
    const int second = up == 2 ? 1 : 2;
    return mFront == eParityEven ? first : second;
}

int FbxAxisSystem::GetCoordAxisSign() const {
    // Right-handed: right x up = front.
    const int right = GetCoordAxisIndex(), up = GetUpAxisIndex();
    const int crossSign = CrossSign(right, up); // e[right] x e[up] = crossSign * e[front]
    const int sign = crossSign * mUpSign * mFrontSign;
    return mCoord == eRightHanded ? sign : -sign;
}

bool FbxAxisSystem::FromFileAxes(int upAxis, int upSign, int frontAxis, int frontSign, int coordAxis, int coordSign,
                                 FbxAxisSystem& result) {
    if (upAxis < 0 || upAxis > 2 || frontAxis < 0 || frontAxis > 2 || coordAxis < 0 || coordAxis > 2 ||
        upAxis == frontAxis || upAxis == coordAxis || frontAxis == coordAxis)
        return false;
    const int first = upAxis == 0 ? 1 : 0;
    const EFrontVector parity = frontAxis == first ? eParityEven : eParityOdd;
    const int su = upSign < 0 ? -1 : 1, sf = frontSign < 0 ? -1 : 1, sc = coordSign < 0 ? -1 : 1;
    const bool rightHanded = sc * CrossSign(coordAxis, upAxis) * su == sf;
    result = FbxAxisSystem(su * (upAxis + 1), sf * static_cast<int>(parity), rightHanded ? eRightHanded : eLeftHanded);
    return true;
}

} // namespace fbxsdk
