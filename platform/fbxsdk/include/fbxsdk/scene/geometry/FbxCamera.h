#pragma once

#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

namespace fbxsdk {

// A camera. It looks along its node's local +X axis with +Y up. Its other settings (field of
// view, film, projection) are kept as the properties the file gives.
class FbxCamera : public FbxNodeAttribute {
    FBXSDK_OBJECT_DECLARE(FbxCamera, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return eCamera; }
    const char* GetTypeName() const override { return "Camera"; }

    // Clip plane distances, in the scene's unit.
    FbxPropertyT<FbxDouble> NearPlane;
    FbxPropertyT<FbxDouble> FarPlane;

protected:
    FbxCamera(FbxManager& manager, const char* name);
};

} // namespace fbxsdk
