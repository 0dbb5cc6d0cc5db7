#pragma once

#include <fbxsdk/scene/shading/FbxSurfaceLambert.h>

namespace fbxsdk {

// Phong shading: Lambert plus specular colour, shininess and reflection.
class FbxSurfacePhong : public FbxSurfaceLambert {
    FBXSDK_OBJECT_DECLARE(FbxSurfacePhong, FbxSurfaceLambert)
public:
    FbxPropertyT<FbxDouble3> Specular;
    FbxPropertyT<FbxDouble> SpecularFactor;
    FbxPropertyT<FbxDouble> Shininess;
    FbxPropertyT<FbxDouble3> Reflection;
    FbxPropertyT<FbxDouble> ReflectionFactor;

protected:
    FbxSurfacePhong(FbxManager& manager, const char* name);
};

} // namespace fbxsdk
