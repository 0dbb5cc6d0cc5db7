#pragma once

namespace fbxsdk {

class FbxScene;

// Orientation of a scene: which axis points up, which one (of the two left) points towards the
// viewer ("front", chosen by parity), and the handedness that fixes the third.
class FbxAxisSystem {
public:
    enum EUpVector { eXAxis = 1, eYAxis = 2, eZAxis = 3 };
    enum EFrontVector { eParityEven = 1, eParityOdd = 2 };
    enum ECoordSystem { eRightHanded, eLeftHanded };

    // Y up, Z towards the viewer, right-handed (the default of new scenes).
    FbxAxisSystem() = default;
    FbxAxisSystem(EUpVector up, EFrontVector front, ECoordSystem coordSystem)
        : mUp(up), mUpSign(1), mFront(front), mFrontSign(1), mCoord(coordSystem) {}
    // Signed forms: a negative `up` or `front` (-eYAxis, -eParityOdd) points the axis the other way.
    FbxAxisSystem(int up, int front, ECoordSystem coordSystem);

    EUpVector GetUpVector(int& sign) const {
        sign = mUpSign;
        return mUp;
    }
    EFrontVector GetFrontVector(int& sign) const {
        sign = mFrontSign;
        return mFront;
    }
    ECoordSystem GetCoorSystem() const { return mCoord; }

    // The file's form: axis index (0 X, 1 Y, 2 Z) and sign of up, front and right ("coord").
    int GetUpAxisIndex() const { return static_cast<int>(mUp) - 1; }
    int GetFrontAxisIndex() const;
    int GetCoordAxisIndex() const { return 3 - GetUpAxisIndex() - GetFrontAxisIndex(); }
    int GetCoordAxisSign() const;
    // The axis system a file describes with those six values; false when they do not form one.
    static bool FromFileAxes(int upAxis, int upSign, int frontAxis, int frontSign, int coordAxis, int coordSign,
                             FbxAxisSystem& result);

    bool operator==(const FbxAxisSystem& o) const {
        return mUp == o.mUp && mUpSign == o.mUpSign && mFront == o.mFront && mFrontSign == o.mFrontSign &&
               mCoord == o.mCoord;
    }
    bool operator!=(const FbxAxisSystem& o) const { return !(*this == o); }

    // Brings the scene from its axis system (its global settings) to this one. The change of
    // axes M (a rotation, or a mirror when the handedness differs) is applied to every node's
    // local transform as M * L * M^-1 (translations, offsets and pivots turned, rotations
    // re-expressed in each node's rotation order, scalings permuted) and to the geometry:
    // control points, normals, binormals and tangents are turned; for a mirror each polygon's
    // corners (and its per-corner data) are reversed so faces keep facing out. Attributes
    // without geometry (cameras, lights, ...) keep their local axes: their geometric transform
    // takes M. The scene's axis system becomes this one.
    void ConvertScene(FbxScene* scene) const;

    static const FbxAxisSystem OpenGL;
    static const FbxAxisSystem MayaYUp;
    static const FbxAxisSystem MayaZUp;
    static const FbxAxisSystem Max;
    static const FbxAxisSystem DirectX;

private:
    EUpVector mUp = eYAxis;
    int mUpSign = 1;
    EFrontVector mFront = eParityOdd;
    int mFrontSign = 1;
    ECoordSystem mCoord = eRightHanded;
};

} // namespace fbxsdk
