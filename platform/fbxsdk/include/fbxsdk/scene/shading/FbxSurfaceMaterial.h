/*
 * Gives surface materials a shading model name and a multi-layer flag as properties, and declares
 * shared strings for the names of material properties. The strings go beyond the two properties
 * held here: they also cover inputs that FbxSurfaceLambert and FbxSurfacePhong declare as members,
 * so code that holds a plain FbxSurfaceMaterial can refer to those by name.
 */
#pragma once

#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

// Base of surface materials: the shading model name and the property names materials use.
class FbxSurfaceMaterial : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxSurfaceMaterial, FbxObject)
public:
    FbxPropertyT<FbxString> ShadingModel;
    FbxPropertyT<FbxBool> MultiLayer;

    static const char* sShadingModel;
    static const char* sMultiLayer;
    static const char* sEmissive;
    static const char* sEmissiveFactor;
    static const char* sAmbient;
    static const char* sAmbientFactor;
    static const char* sDiffuse;
    static const char* sDiffuseFactor;
    static const char* sSpecular;
    static const char* sSpecularFactor;
    static const char* sShininess;
    static const char* sBump;
    static const char* sNormalMap;
    static const char* sBumpFactor;
    static const char* sTransparentColor;
    static const char* sTransparencyFactor;
    static const char* sReflection;
    static const char* sReflectionFactor;
    static const char* sDisplacementColor;
    static const char* sDisplacementFactor;
    static const char* sVectorDisplacementColor;
    static const char* sVectorDisplacementFactor;

protected:
    // A derived class that passes no shading model gets "Lambert".
    FbxSurfaceMaterial(FbxManager& manager, const char* name, const char* shadingModel = "Lambert");
};

} // namespace fbxsdk
