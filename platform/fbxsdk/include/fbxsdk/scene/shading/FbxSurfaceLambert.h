/*
 * Holds the inputs of a Lambert material as typed properties, set on top of the shading model name
 * kept by FbxSurfaceMaterial. The inputs come as a value beside a scalar factor, except NormalMap,
 * which stands alone. Construction runs through one constructor that takes the shading model, so a
 * derived class can reuse these properties under another model name.
 */
#pragma once

#include <fbxsdk/scene/shading/FbxSurfaceMaterial.h>

namespace fbxsdk {

// Lambert shading: emissive, ambient and diffuse colours, bump and normal maps, transparency.
class FbxSurfaceLambert : public FbxSurfaceMaterial {
    FBXSDK_OBJECT_DECLARE(FbxSurfaceLambert, FbxSurfaceMaterial)
public:
    FbxPropertyT<FbxDouble3> Emissive;
    FbxPropertyT<FbxDouble> EmissiveFactor;
    FbxPropertyT<FbxDouble3> Ambient;
    FbxPropertyT<FbxDouble> AmbientFactor;
    FbxPropertyT<FbxDouble3> Diffuse;
    FbxPropertyT<FbxDouble> DiffuseFactor;
    FbxPropertyT<FbxDouble3> NormalMap;
    FbxPropertyT<FbxDouble3> Bump;
    FbxPropertyT<FbxDouble> BumpFactor;
    FbxPropertyT<FbxDouble3> TransparentColor;
    FbxPropertyT<FbxDouble> TransparencyFactor;
    FbxPropertyT<FbxDouble3> DisplacementColor;
    FbxPropertyT<FbxDouble> DisplacementFactor;
    FbxPropertyT<FbxDouble3> VectorDisplacementColor;
    FbxPropertyT<FbxDouble> VectorDisplacementFactor;

protected:
    FbxSurfaceLambert(FbxManager& manager, const char* name) : FbxSurfaceLambert(manager, name, "Lambert") {}
    // For derived classes: shadingModel replaces the "Lambert" that the two-argument constructor
    // passes on.
    FbxSurfaceLambert(FbxManager& manager, const char* name, const char* shadingModel);
};

} // namespace fbxsdk
